// The install job: copies one package tree into one destination folder.
//
// Walk results are 0, or 3 when a copy failed; results of sibling subtrees
// are combined with bitwise OR. Walkers take their folders by value and add
// trailing separators to their own copies only.
#pragma once

#include <string>

#include "installer/engine/JobOwner.h"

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
    // `destinationFolder`, no owner.
    static CInstallJob ForSimulator(const std::string& installerFolder, const std::string& destinationFolder);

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
    // As CopyAll, with no rule at all.
    int CopyShared();

    int CopyTree(std::string source, std::string destination);
    int CopySharedTree(std::string source, std::string destination);
    int CopyPackageTree(std::string source, std::string destination);
    int CopyApprovedTree(std::string source, std::string destination, bool approved);

    bool ConfirmFileCopy(const std::string& source, const std::string& destination, bool overwriteAll);
    bool ConfirmFolderOverwrite(const std::string& source, const std::string& destination);
    bool HasNewerInDestination(std::string source, std::string destination);
    static bool IsDestinationNewer(const std::string& source, const std::string& destination);
    // True when `folder` holds a file named after the folder's base name with
    // the extension ".PAK" (…\ABC\ABC.PAK; …\Drv.old\Drv.PAK).
    static bool HasPakFile(const std::string& folder);
    // True for a file named PlcInfo.xml in any letter case: the host's driver
    // database.
    static bool IsDatabaseFile(const std::string& path);

private:
    CInstallJob(std::string installerFolder, std::string sourceRoot, std::string targetRoot, JobOwner* dialog,
                bool allowDatabaseFile);

    // The database-file rule: skip PlcInfo.xml while it is not allowed.
    bool SkipsDatabaseFile(const std::string& path) const;
    // One file copied with overwrite; the owner steps its progress on success.
    bool CopyOneFile(const std::string& source, const std::string& destination);
    bool Ask(unsigned textId, const std::string& argument);
    int CopyTreeWithRule(std::string source, std::string destination, bool applyRule);

    std::string installerFolder;
    std::string sourceRoot;
    std::string targetRoot;
    JobOwner* dialog = nullptr; // not owned; outlives the job
    bool allowDatabaseFile = false;
    bool installManual = false;
};
