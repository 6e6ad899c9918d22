// The rollback journal of a target: what an install added, replaced and made
// in the target's install folder, with a second name (a hard link, else a
// copy) for every file it replaced, so that a failed or killed install is put
// back, and the last completed one can be undone (--rollback).
//
// It lives in the folder ".quarnel-rollback" at the top of the install
// folder, one numbered folder per install ("1", "2", ...) holding the
// journal ("journal") and the kept files (named by number). The copy never
// writes below that name. An install's journal is durable before the first
// destination changes; its last line "committed" says that the install's
// copy completed. The journal of the last completed install is kept; older
// ones go once a newer install has committed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "installer/log/InstallRecord.h"

// The name of the journal folder at the top of an install folder.
extern const char* const kJournalFolder;

// How putting a target back went.
struct RestoreOutcome {
    bool restored = false;                // everything is as it was; the journal is gone
    std::vector<std::string> notRestored; // each path that could not be put back
    std::string why;                      // when not restored: the first reason
};

class InstallJournal {
public:
    // Completes an unfinished journal of `installFolder` first (CompleteJournal)
    // and readies this install's, which is made, durable and recording
    // whether the install runs the rebuild tool, before the first change it
    // records (an install that changes nothing makes none). False, with
    // `why`, when the earlier journal could not be completed: nothing of the
    // target may change then.
    bool Begin(const std::string& installFolder, bool updateDatabase, std::string& why);

    // Before the copy makes the folder `path` (a full path below the install
    // folder): a folder that is missing is recorded (written at once, durable
    // with MakeDurable, before the batch syncs the new name). False, with
    // Why(), when the path lies in the journal folder or cannot be recorded.
    bool BeforeFolder(const std::string& path);

    // Before the copy writes the file `path`: a missing file is recorded as
    // added, a file that is there gets its second name and is recorded as
    // replaced. Made durable by MakeDurable, before the copy gives names.
    bool BeforeReplace(const std::string& path);

    // Writes what was recorded since the last call, and the kept files'
    // names, to disk durably (the copies' step before they give names).
    bool MakeDurable();

    // The copy completed: "committed", durable; older installs' journals go.
    // Without a journal (nothing changed) the install before stays the one
    // a rollback undoes.
    bool Commit(std::string& why);

    // The copy failed: the target is put back as the journal says.
    RestoreOutcome Restore();

    // Why the last BeforeFolder or BeforeReplace failed.
    const std::string& Why() const { return why; }

    struct Entry {
        enum class Kind { Made, Added, Replaced };
        Kind kind = Kind::Added;
        std::string path;       // relative to the install folder
        unsigned long kept = 0; // Replaced: the number of the kept file
    };

private:
    bool Open();
    bool Record(const Entry& entry, const std::string& line);

    std::string root;       // the install folder, with a trailing separator
    bool database = false;  // the install runs the rebuild tool
    std::string generation; // this install's journal folder, with a trailing separator; empty until made
    std::vector<Entry> entries;
    std::string unwritten; // lines not yet on disk
    bool keptSinceDurable = false;
    bool unsynced = false; // written since the last sync
    unsigned long nextKept = 0;
    std::string why;
};

// While it lives, the copies of this thread make `journal` durable before
// they give any destination its name.
class JournalFirst {
public:
    explicit JournalFirst(InstallJournal& journal);
    ~JournalFirst();
    JournalFirst(const JournalFirst&) = delete;
    JournalFirst& operator=(const JournalFirst&) = delete;
};

// Completes the journal that a killed or failed run left in `installFolder`:
// an install that had not committed is rolled back; of one that had, older
// journals are removed. True when nothing is left to do (also when there is
// no journal); false, with `why` naming each path that could not be put
// back, when the target could not be completed: nothing may install into it.
bool CompleteJournal(const std::string& installFolder, std::string& why);

// What undoing the last completed install did.
struct RollbackOutcome {
    enum class Result { RolledBack, Failed, Nothing };
    Result result = Result::Nothing;
    bool updateDatabase = false; // the undone install ran the rebuild tool
    RestoreOutcome restore;
};

// Completes an unfinished journal, then puts back what the last completed
// install into `installFolder` changed and removes its journal. Nothing:
// there is no completed install to undo.
RollbackOutcome RollBackLastInstall(const std::string& installFolder);

// What a rollback of `installFolder` would find, told without writing: the
// newest journal, and how many files and folders it would put back.
struct RecordedInstall {
    enum class State { None, Completed, Unfinished };
    State state = State::None;
    std::size_t changes = 0;
};
RecordedInstall LastRecordedInstall(const std::string& installFolder);

// The bytes that the kept files of `installFolder`'s journals hold (what a
// rollback would put back), counted by their sizes.
std::uint64_t KeptBytes(const std::string& installFolder);
