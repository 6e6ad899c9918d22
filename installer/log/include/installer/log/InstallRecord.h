// The record of what installing one target did: every file decision, the
// folders that could not be listed, the simulator copy, the driver-database
// update and the row's status. The install operation fills it; the dialog
// shows it, /p and the unattended mode return it, the run log writes it. It
// is plain data, so every report is made from the same facts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// How a destination file stood against its package file before the copy.
enum class DestinationWas {
    Absent, // nothing there
    Older,  // there, not newer, and not the same
    Same,   // same size, last-write time and bytes: left alone
    Newer,  // last written strictly later than the package file
};

// What became of one file of a package tree or of the simulator data.
enum class FileResult {
    Copied,       // written
    Same,         // already the same: left alone, nothing written
    Kept,         // newer in the destination and kept (a No, or unattended without --overwrite-newer)
    Failed,       // could not be written; `error` says why
    NotAttempted, // left out because a failure before it ended its folder's listing
    HeldBack,     // the driver database file, which this run does not copy
};

struct FileRecord {
    std::string source;
    std::string destination;
    FileResult result = FileResult::Copied;
    DestinationWas destinationWas = DestinationWas::Absent;
    bool share = false;  // simulator data in the shared folder
    std::string error;   // Failed: the system's text
    bool folder = false; // Kept: a whole folder (a unit) with everything under it
};

// A folder of a package tree (or of a destination) that exists but could not
// be listed, or whose listing broke off part way.
struct FolderRecord {
    std::string folder;
    std::string error;
};

enum class StepState { NotRun, Succeeded, Failed };

struct SimulatorRecord {
    StepState state = StepState::NotRun;
    std::string folder; // the destination, when known
    std::string why;    // NotRun or Failed: why
};

struct DatabaseRecord {
    StepState state = StepState::NotRun;
    std::string why;         // NotRun: why it was skipped; Failed: why it failed
    std::string commandLine; // empty when the tool was not started
    std::optional<std::uint32_t> exitCode;
    bool timedOut = false;
};

// The row's status, as the Status column shows it.
enum class TargetStatus {
    Installed,      // string 118
    CopyFailed,     // string 127: nothing or not everything was copied
    DatabaseFailed, // string 128: the files stay, the database does not know them
};

// After a failed copy: whether the install folder was put back as it was
// before (the rollback journal, InstallJournal.h).
enum class RestoreState {
    NotNeeded, // the copy did not fail, or nothing had started
    Restored,  // every file and folder is as before
    Failed,    // some could not be put back: `notRestored` names them
};

struct TargetRecord {
    std::string displayName;
    std::string installFolder;
    std::string sourceFolder;
    bool checked = true; // false: the user left the row unchecked; nothing ran
    int copyResult = 0;  // the walk result: 0, or 3 when a copy failed
    std::string failure; // why the target failed as a whole (no source folder, ...), else empty
    std::vector<FileRecord> files;
    std::vector<FolderRecord> folders;
    SimulatorRecord simulator;
    DatabaseRecord database;
    TargetStatus status = TargetStatus::Installed;
    RestoreState restore = RestoreState::NotNeeded;
    std::vector<std::string> notRestored; // Failed: each path not put back
    std::string restoreWhy;               // Failed: the first reason

    // 0 installed, 3 copy failed, 4 database update failed: the dialog's
    // resultCode and the /p exit code.
    // Package files and folders kept as newer in the destination (a kept
    // folder stands for everything under it, which the package does not
    // bring then).
    int KeptFiles() const { return CountKept(false); }
    int KeptFolders() const { return CountKept(true); }
    int ResultCode() const {
        return status == TargetStatus::Installed ? 0 : status == TargetStatus::DatabaseFailed ? 4 : 3;
    }

private:
    int CountKept(bool folders) const {
        int count = 0;
        for (const FileRecord& file : files)
            count += file.result == FileResult::Kept && !file.share && file.folder == folders;
        return count;
    }
};
