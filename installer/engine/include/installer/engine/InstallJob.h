// The install job: copies one package tree into one destination folder.
//
// Walk results are 0, or 3 when a copy failed; results of sibling subtrees
// are combined with bitwise OR.
#pragma once

#include <string>
#include <vector>

#include "installer/engine/FolderWalk.h"
#include "installer/engine/JobOwner.h"
#include "installer/log/InstallRecord.h"
#include "platform/CompareFiles.h"
#include "platform/Files.h"

class InstallJournal;

// The result of a walk in which a file could not be copied.
constexpr int kCopyFailed = 3;

class CInstallJob {
public:
    // `packageFolder` is the installer's own folder (the package folder),
    // with a trailing separator; the package trees are found below it.

    // The setup dialog's job: default source root, no target yet, the
    // database file allowed, "Manual" not considered.
    static CInstallJob ForDialog(JobOwner& owner, const std::string& packageFolder);
    // The /p mode's job: default source root into `targetFolder`, no owner
    // (nothing is asked: newer destination files are overwritten).
    static CInstallJob ForFolder(const std::string& packageFolder, const std::string& targetFolder,
                                 bool allowDatabaseFile);
    // The simulator data job: "SRC/Simulator" of the installer's folder into
    // `destinationFolder`, no owner. `sharedRoot` is the shared folder that
    // `destinationFolder` lies in: below it the copy follows no link.
    static CInstallJob ForSimulator(const std::string& packageFolder, const std::string& sharedRoot,
                                    const std::string& destinationFolder);

    // Where the walk's decisions go: every file decision (FileRecord) and
    // every folder that could not be listed or walked (FolderRecord) is
    // appended to `record` and written to the run log as it is made. Null:
    // logged only.
    void SetRecord(TargetRecord* target) { record = target; }
    // The target's rollback journal, told of each folder the copy makes and
    // each file it writes before it does; a refusal fails that copy. Null:
    // nothing is journalled (the simulator data).
    void SetJournal(InstallJournal* target) { journal = target; }

    void SetAllowDatabaseFile(bool allow) { allowDatabaseFile = allow; }
    void SetInstallManual(bool install) { installManual = install; }
    // The target's folder, and its source folder relative to the installer's.
    void SetTarget(const std::string& targetFolder, const std::string& sourceFolder);
    void SetSourceFolder(const std::string& relativeFolder);

    // The dialog run: the package tree with its copy rules and questions.
    int InstallPackage();
    // Everything with overwrite and no questions; only the database-file rule
    // holds back PlcInfo.xml. The first failed copy ends the whole walk.
    int CopyAll();
    // Below the target folder, InstallPackage and CopyAll follow a symbolic
    // link (on Windows a junction or other reparse point) to a folder only
    // when no one but the administrators could have made it
    // (platform::LinkRule::FollowTrusted): any other fails that folder's copy
    // (3), recorded with the reason, with nothing written through it. A link
    // at a destination file is replaced itself, never written through.

    // As CopyAll, with no rule at all, and without following a symbolic link
    // (on Windows a junction or other reparse point) below the shared root:
    // the folders on the way, those the copy enters or makes and the files it
    // replaces. Such a link fails the copy (3) with nothing written through
    // it. Only the last level of the destination is made.
    int CopyShared();

    // The answer of a check on a path, which is Unknown when a path it needs
    // does not fit the system's limit (platform::MaxPathLength()). A walk
    // never takes Unknown for No: it counts as a failed copy.
    enum class Answer { No, Yes, Unknown };

    // Whether `folder` holds a file named after the folder's base name with
    // the extension ".PAK" (…\ABC\ABC.PAK; …\Drv.old\Drv.PAK).
    static Answer FindPakFile(const std::string& folder);
    static bool HasPakFile(const std::string& folder) { return FindPakFile(folder) == Answer::Yes; }
    // Whether the file is named PlcInfo.xml in any letter case: the host's
    // driver database.
    static Answer FindDatabaseFile(const std::string& path);
    // True for the database file, and for a path too long to tell: such a
    // file is held back.
    static bool IsDatabaseFile(const std::string& path) { return FindDatabaseFile(path) != Answer::No; }

private:
    CInstallJob(std::string packageFolder, std::string sourceRoot, std::string targetRoot, JobOwner* owner,
                bool allowDatabaseFile);

    // The one walk of the copies. It works in a destination folder held open
    // (GuardedFolder), which it first rids of what killed copies of earlier
    // runs left there, and opens or makes every folder below it through it;
    // each file and folder goes to the mode's rule.
    int Walk(const std::string& source, const platform::GuardedFolder& destination, WalkMode mode);
    // A file of the walk by its mode's rule (recorded); false when it failed.
    bool WalkFile(const std::string& source, const std::string& destination,
                  const platform::GuardedFolder& folder, const std::string& name, WalkMode mode);
    // A folder the walk has opened (`folder`, named `name`), by its mode's
    // rule: walked on, or by another mode, or not at all.
    int WalkFolder(const std::string& source, const std::string& destination, const std::string& name,
                   const platform::GuardedFolder& folder, WalkMode mode);
    // The target folder, and the folder `name` of `parent` (made when
    // missing) by the target's link rule; a failure is recorded.
    bool OpenTarget(platform::GuardedFolder& target);
    bool OpenDestination(const platform::GuardedFolder& parent, const std::string& name,
                         platform::GuardedFolder& folder);
    // The .PAK rule, the same in every walk that has it: a folder that is a
    // unit (PakUnit) is copied whole after the newer-folder question; one
    // whose rule cannot be told fails. False when `source` is no unit: the
    // caller walks it by its own rules. `destination` is `folder`'s path.
    bool CopyIfUnit(const std::string& source, const std::string& destination,
                    const platform::GuardedFolder& folder, int& result);

    // Decides one file of the asking walk and records a decision that copies
    // nothing (held back, kept after a No); `was` is how the destination
    // stands against the source.
    bool ConfirmFileCopy(const std::string& source, const std::string& destination, DestinationWas was);
    // `destination` is `folder`'s path, as the question and the record name it.
    bool ConfirmFolderOverwrite(const std::string& source, const std::string& destination,
                                const platform::GuardedFolder& folder);
    // Searched through folders opened as the copy opens them: a missing one
    // holds nothing newer.
    bool HasNewerInDestination(const std::string& source, const platform::GuardedFolder& destination);
    static bool IsDestinationNewer(const std::string& source, const std::string& destination);

    // The database-file rule, told once per file: Yes holds PlcInfo.xml back
    // while it is not allowed; Unknown (the path is too long to tell) fails
    // the file's copy in a walker.
    Answer HeldBack(const std::string& path) const;
    // The .PAK test of a package folder and its destination: Unknown when
    // either cannot be told.
    static Answer PakUnit(const std::string& source, const std::string& destination);
    // One file copied with overwrite, unless the destination already is the
    // same (then nothing is written); recorded; the owner steps its progress
    // unless it failed. `was` is how the destination stood, when the caller
    // knows it already.
    bool CopyOneFile(const std::string& source, const platform::GuardedFolder& folder,
                     const std::string& name);
    bool CopyOneFile(const std::string& source, const platform::GuardedFolder& folder,
                     const std::string& name, DestinationWas was);
    bool Ask(OwnerQuestion question, const std::string& path);
    // Records a file whose path does not fit the system's limit as failed; kCopyFailed.
    int FailPath(const std::string& source, const std::string& destination);
    // Records an entry that a failure before it left out (a folder stands
    // for all it holds); true, so the listing goes on to record the rest.
    bool NoteNotAttempted(const platform::FolderEntry& entry, const std::string& source,
                          const std::string& destination);
    void Note(FileRecord file);
    void NoteFolder(const std::string& folder, const std::string& error);

    // The source folders on the walk's path, so that a folder met again
    // below itself (a link loop) fails its subtree instead of being walked
    // for ever. The step is entered before anything is made for the folder.
    class WalkStep {
    public:
        // `record`: whether a folder that is not entered is recorded (the
        // search for newer files leaves that to the copy that follows).
        WalkStep(CInstallJob& job, const std::string& folder, bool record = true);
        ~WalkStep();
        WalkStep(const WalkStep&) = delete;
        WalkStep& operator=(const WalkStep&) = delete;
        // False when the folder is already on the path or cannot be told
        // apart from one that is; its subtree is then not walked, and the
        // failure is recorded.
        bool Entered() const { return entered; }

    private:
        CInstallJob& job;
        bool entered = false;
        bool pushed = false;
    };
    friend class WalkStep;

    std::string packageFolder;
    std::string sharedRoot; // the simulator job's: no link is followed below it
    std::string sourceRoot;
    std::string targetRoot;
    JobOwner* owner = nullptr;         // not owned; outlives the job
    TargetRecord* record = nullptr;    // not owned; outlives the walk
    InstallJournal* journal = nullptr; // not owned; outlives the walk
    bool shareFiles = false;           // the simulator job: its files are the shared folder's
    std::vector<platform::FolderIdentity> walkPath;
    bool allowDatabaseFile = false;
    bool installManual = false;
};
