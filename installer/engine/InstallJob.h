// The install job: copies one package tree into one destination folder.
//
// Walk results are 0, or 3 when a copy failed; results of sibling subtrees
// are combined with bitwise OR. Walkers take their folders by value and add
// trailing separators to their own copies only.
#pragma once

#include <string>

#include "installer/engine/JobOwner.h"
#include "platform/Files.h"

// The result of a walk in which a file could not be copied.
constexpr int kCopyFailed = 3;

class CInstallJob {
public:
    // `installerFolder` is the installer's own folder (the package folder),
    // with a trailing separator; the package trees are found below it.

    // The setup dialog's job: default source root, no target yet, the
    // database file allowed, "Manual" not considered.
    static CInstallJob ForDialog(JobOwner& dialog, const std::string& installerFolder);
    // The /p mode's job: default source root into `targetFolder`, no owner.
    static CInstallJob ForFolder(const std::string& installerFolder, const std::string& targetFolder,
                                 bool allowDatabaseFile);
    // The simulator data job: "SRC/Simulator" of the installer's folder into
    // `destinationFolder`, no owner. `sharedRoot` is the shared folder that
    // `destinationFolder` lies in: below it the copy follows no link.
    static CInstallJob ForSimulator(const std::string& installerFolder, const std::string& sharedRoot,
                                    const std::string& destinationFolder);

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
    // As CopyAll, with no rule at all, and without following a symbolic link
    // (on Windows a junction or other reparse point) below the shared root:
    // the folders on the way, those the copy enters or makes and the files it
    // replaces. Such a link fails the copy (3) with nothing written through
    // it. Only the last level of the destination is made.
    int CopyShared();

    int CopyTree(std::string source, std::string destination);
    // Guarded below the job's shared root, or below `destination` itself
    // for a job without one.
    int CopySharedTree(std::string source, std::string destination);
    int CopyPackageTree(std::string source, std::string destination);
    int CopyApprovedTree(std::string source, std::string destination, bool approved);

    bool ConfirmFileCopy(const std::string& source, const std::string& destination, bool overwriteAll);
    bool ConfirmFolderOverwrite(const std::string& source, const std::string& destination);
    bool HasNewerInDestination(std::string source, std::string destination);
    static bool IsDestinationNewer(const std::string& source, const std::string& destination);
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
    CInstallJob(std::string installerFolder, std::string sourceRoot, std::string targetRoot, JobOwner* dialog,
                bool allowDatabaseFile);

    // The database-file rule, told once per file: Yes holds PlcInfo.xml back
    // while it is not allowed; Unknown (the path is too long to tell) fails
    // the file's copy in a walker.
    Answer HeldBack(const std::string& path) const;
    // The .PAK test of a package folder and its destination: Unknown when
    // either cannot be told.
    static Answer PakUnit(const std::string& source, const std::string& destination);
    // One file copied with overwrite; the owner steps its progress on success.
    bool CopyOneFile(const std::string& source, const std::string& destination);
    bool Ask(unsigned textId, const std::string& argument);
    int CopyTreeWithRule(std::string source, std::string destination, bool applyRule);
    int CopySharedInto(const std::string& source, const platform::GuardedFolder& destination);

    std::string installerFolder;
    std::string sharedRoot; // the simulator job's: no link is followed below it
    std::string sourceRoot;
    std::string targetRoot;
    JobOwner* dialog = nullptr; // not owned; outlives the job
    bool allowDatabaseFile = false;
    bool installManual = false;
};
