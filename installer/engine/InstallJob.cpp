#include "installer/engine/InstallJob.h"

#include "installer/engine/EngineHelpers.h"
#include "installer/engine/FolderWalk.h"
#include "installer/engine/InstallerFolder.h"
#include "installer/log/RunLog.h"
#include "installer/resources/resource.h"
#include "platform/ErrorText.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Resources.h"
#include "platform/Text.h"

namespace {

constexpr unsigned kQuestionType = platform::kMbYesNo | platform::kMbIconQuestion | platform::kMbDefButton2;

std::string PackageSource(const char* name) {
    return InstallerFolder() + "SRC" + platform::Separator() + name;
}

// Creates one folder unless something exists at the path. A failure is not
// looked at: it shows up as failed copies into the folder.
void CreateDestinationFolder(const std::string& path) {
    if (!platform::AccessExists(path))
        platform::MakeFolder(path);
}

// True when `folder` can be listed, that is when it exists as a folder.
bool FolderFound(const std::string& folder) {
    platform::FolderListing listing;
    return listing.Open(folder);
}

// A target holds a manual when it has Manual/device or Manual/ja/device.
bool HasInstalledManual(const std::string& manualFolder) {
    const char sep = platform::Separator();
    return FolderFound(manualFolder + sep + "device" + sep) ||
           FolderFound(manualFolder + sep + "ja" + sep + "device" + sep);
}

} // namespace

CInstallJob::CInstallJob(JobOwner& owner)
    : sourceRoot(PackageSource("Tavorin")), dialog(&owner), allowDatabaseFile(true), installManual(false) {}

CInstallJob::CInstallJob(const std::string& targetFolder, bool allow)
    : sourceRoot(PackageSource("Tavorin")), targetRoot(targetFolder), allowDatabaseFile(allow) {}

CInstallJob::CInstallJob(const std::string& destinationFolder)
    : sourceRoot(PackageSource("Simulator")), targetRoot(destinationFolder) {}

void CInstallJob::SetTarget(const std::string& targetFolder, const std::string& sourceFolder) {
    targetRoot = targetFolder;
    SetSourceFolder(sourceFolder);
}

void CInstallJob::SetSourceFolder(const std::string& relativeFolder) {
    sourceRoot = InstallerFolder() + relativeFolder;
}

int CInstallJob::InstallPackage() {
    return CopyPackageTree(sourceRoot, targetRoot);
}

int CInstallJob::CopyAll() {
    return CopyTree(sourceRoot, targetRoot);
}

int CInstallJob::CopyShared() {
    return CopySharedTree(sourceRoot, targetRoot);
}

int CInstallJob::CopyTree(std::string source, std::string destination) {
    return CopyTreeWithRule(std::move(source), std::move(destination), true);
}

int CInstallJob::CopySharedTree(std::string source, std::string destination) {
    return CopyTreeWithRule(std::move(source), std::move(destination), false);
}

int CInstallJob::CopyTreeWithRule(std::string source, std::string destination, bool applyRule) {
    int result = 0;
    ForEachEntry(source, destination,
                 [&](const platform::FolderEntry& entry, const std::string& from, const std::string& to) {
                     if (entry.isFolder) {
                         CreateDestinationFolder(to);
                         result = CopyTreeWithRule(from, to, applyRule);
                     } else if (!(applyRule && SkipsDatabaseFile(from)) && !CopyOneFile(from, to)) {
                         result = kCopyFailed;
                     }
                     // The first failure ends every level of this walk.
                     return result == 0;
                 });
    return result;
}

int CInstallJob::CopyPackageTree(std::string source, std::string destination) {
    int result = 0;
    ForEachEntry(source, destination,
                 [&](const platform::FolderEntry& entry, const std::string& from, const std::string& to) {
                     if (!entry.isFolder) {
                         if (ConfirmFileCopy(from, to, false) && !CopyOneFile(from, to)) {
                             result |= kCopyFailed;
                             return false; // ends this folder only; the parent goes on
                         }
                         return true;
                     }
                     CreateDestinationFolder(to);
                     if (HasPakFile(from) || HasPakFile(to)) {
                         if (ConfirmFolderOverwrite(from, to))
                             result |= CopyTree(from, to);
                     } else if (platform::EqualsNoCase(entry.name, "Protocol")) {
                         const bool approved = ConfirmFolderOverwrite(from, to);
                         result |= CopyApprovedTree(from, to, approved);
                     } else if (platform::EqualsNoCase(entry.name, "Manual")) {
                         if (installManual && HasInstalledManual(to)) {
                             const bool approved = ConfirmFolderOverwrite(from, to);
                             result |= CopyApprovedTree(from, to, approved);
                         }
                     } else {
                         result |= CopyPackageTree(from, to);
                     }
                     return true;
                 });
    return result;
}

int CInstallJob::CopyApprovedTree(std::string source, std::string destination, bool approved) {
    int result = 0;
    ForEachEntry(source, destination,
                 [&](const platform::FolderEntry& entry, const std::string& from, const std::string& to) {
                     if (!entry.isFolder) {
                         // An approved folder's own files pass without the database-file rule.
                         if (approved && !CopyOneFile(from, to)) {
                             result |= kCopyFailed;
                             return false;
                         }
                         return true;
                     }
                     CreateDestinationFolder(to);
                     if (HasPakFile(from) || HasPakFile(to)) {
                         if (ConfirmFolderOverwrite(from, to))
                             result |= CopyTree(from, to);
                     } else if (approved) {
                         result |= CopyTree(from, to);
                     }
                     return true;
                 });
    return result;
}

bool CInstallJob::ConfirmFileCopy(const std::string& source, const std::string& destination,
                                  bool overwriteAll) {
    if (SkipsDatabaseFile(source))
        return false;
    if (overwriteAll || !IsDestinationNewer(source, destination))
        return true;
    if (Ask(IDS_OVERWRITE_FILE, destination))
        return true;
    runlog::Copy(source, destination, runlog::CopyResult::Kept);
    return false;
}

bool CInstallJob::ConfirmFolderOverwrite(const std::string& source, const std::string& destination) {
    if (!HasNewerInDestination(source, destination))
        return true;
    if (Ask(IDS_OVERWRITE_FOLDER, destination))
        return true;
    runlog::Copy(source, destination, runlog::CopyResult::Kept);
    return false;
}

bool CInstallJob::HasNewerInDestination(std::string source, std::string destination) {
    bool found = false;
    ForEachEntry(source, destination,
                 [&](const platform::FolderEntry& entry, const std::string& from, const std::string& to) {
                     if (entry.isFolder) {
                         // Only the destination's own .PAK unit is left out of the search.
                         if (!HasPakFile(to))
                             found = HasNewerInDestination(from, to);
                     } else {
                         found = IsDestinationNewer(from, to);
                     }
                     return !found;
                 });
    return found;
}

bool CInstallJob::IsDestinationNewer(const std::string& source, const std::string& destination) {
    return platform::IsNewerThan(destination, source);
}

bool CInstallJob::HasPakFile(const std::string& folder) {
    platform::PathParts parts;
    if (!platform::SplitPath(folder, parts))
        return false;
    std::string probe;
    if (!platform::MakePath(probe, "", folder, parts.name, ".PAK"))
        return false;
    return platform::PathExists(probe);
}

bool CInstallJob::IsDatabaseFile(const std::string& path) {
    platform::PathParts parts;
    return platform::SplitPath(path, parts) && platform::EqualsNoCase(parts.name, "PlcInfo") &&
           platform::EqualsNoCase(parts.ext, ".xml");
}

bool CInstallJob::SkipsDatabaseFile(const std::string& path) const {
    return !allowDatabaseFile && IsDatabaseFile(path);
}

bool CInstallJob::CopyOneFile(const std::string& source, const std::string& destination) {
    if (!platform::CopyFileOverwrite(source, destination)) {
        if (runlog::IsOn())
            runlog::Copy(source, destination, runlog::CopyResult::Failed, platform::LastErrorText());
        return false;
    }
    runlog::Copy(source, destination, runlog::CopyResult::Copied);
    if (dialog)
        dialog->StepProgress();
    return true;
}

bool CInstallJob::Ask(unsigned textId, const std::string& argument) {
    // Only a job with an owner asks; without one a newer destination is kept.
    if (!dialog)
        return false;
    const bool yes = dialog->ShowMessage(platform::FormatText(textId, argument), nullptr, kQuestionType) ==
                     platform::kIdYes;
    runlog::Question(textId, yes);
    return yes;
}
