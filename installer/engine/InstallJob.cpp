#include "installer/engine/InstallJob.h"

#include "installer/engine/EngineHelpers.h"
#include "installer/engine/FolderWalk.h"
#include "installer/log/RunLog.h"
#include "installer/resources/resource.h"
#include "platform/ErrorText.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Resources.h"
#include "platform/Text.h"

#include <vector>

namespace {

constexpr unsigned kQuestionType = platform::kMbYesNo | platform::kMbIconQuestion | platform::kMbDefButton2;

std::string PackageSource(const std::string& installerFolder, const char* name) {
    return installerFolder + "SRC" + platform::Separator() + name;
}

// Creates one folder unless something exists at the path. A failure is not
// looked at: it shows up as failed copies into the folder.
void CreateDestinationFolder(const std::string& path) {
    if (!platform::AccessExists(path))
        platform::MakeFolder(path);
}

// A copy walker's work in a destination folder starts by removing what
// killed copies of earlier runs left there.
void TidyDestination(std::string folder) {
    AddTrailingSeparator(folder);
    platform::RemoveStaleCopies(folder);
}

bool Fits(const std::string& path) {
    return path.size() <= platform::MaxPathLength();
}

// Opens `destination` below `root` one folder at a time without following
// links, making only its last level when missing.
bool OpenBelowRoot(const std::string& root, const std::string& destination, platform::GuardedFolder& folder) {
    if (destination.compare(0, root.size(), root) != 0 || !folder.OpenRoot(root))
        return false;
    std::vector<std::string> names;
    const std::string below = destination.substr(root.size());
    std::string name;
    for (std::size_t i = 0; i <= below.size();) {
        const std::size_t length = i < below.size() ? platform::CharLength(below, i) : 1;
        if (i == below.size() || (length == 1 && (below[i] == platform::Separator() || below[i] == '/'))) {
            if (!name.empty())
                names.push_back(name);
            name.clear();
        } else {
            name.append(below, i, length);
        }
        i += length;
    }
    for (std::size_t n = 0; n < names.size(); ++n) {
        platform::GuardedFolder child;
        if (!child.OpenChild(folder, names[n], n + 1 == names.size()))
            return false;
        folder = std::move(child);
    }
    return true;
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

CInstallJob::CInstallJob(std::string installer, std::string source, std::string target, JobOwner* owner,
                         bool allow)
    : installerFolder(std::move(installer)), sourceRoot(std::move(source)), targetRoot(std::move(target)),
      dialog(owner), allowDatabaseFile(allow) {}

CInstallJob CInstallJob::ForDialog(JobOwner& owner, const std::string& installerFolder) {
    return CInstallJob(installerFolder, PackageSource(installerFolder, "Tavorin"), std::string(), &owner,
                       true);
}

CInstallJob CInstallJob::ForFolder(const std::string& installerFolder, const std::string& targetFolder,
                                   bool allow) {
    return CInstallJob(installerFolder, PackageSource(installerFolder, "Tavorin"), targetFolder, nullptr,
                       allow);
}

CInstallJob CInstallJob::ForSimulator(const std::string& installerFolder, const std::string& sharedRoot,
                                      const std::string& destinationFolder) {
    CInstallJob job(installerFolder, PackageSource(installerFolder, "Simulator"), destinationFolder, nullptr,
                    false);
    job.sharedRoot = sharedRoot;
    return job;
}

void CInstallJob::SetTarget(const std::string& targetFolder, const std::string& sourceFolder) {
    targetRoot = targetFolder;
    SetSourceFolder(sourceFolder);
}

void CInstallJob::SetSourceFolder(const std::string& relativeFolder) {
    sourceRoot = installerFolder + relativeFolder;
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

int CInstallJob::CopySharedTree(std::string source, std::string destination) {
    platform::GuardedFolder folder;
    if (!OpenBelowRoot(sharedRoot.empty() ? destination : sharedRoot, destination, folder))
        return kCopyFailed;
    return CopySharedInto(source, folder);
}

int CInstallJob::CopySharedInto(const std::string& source, const platform::GuardedFolder& destination) {
    platform::RemoveStaleCopies(destination.Path());
    int result = 0;
    const Listing listing = ForEachEntry(
        source, source, [&](const platform::FolderEntry& entry, const std::string& from, const std::string&) {
            if (entry.isFolder) {
                platform::GuardedFolder child;
                result = child.OpenChild(destination, entry.name, true) ? CopySharedInto(from, child)
                                                                        : kCopyFailed;
            } else if (!destination.CopyFileInto(from, entry.name)) {
                result = kCopyFailed;
            }
            // The first failure ends every level of this walk.
            return result == 0;
        });
    return listing == Listing::Failed ? kCopyFailed : result;
}

int CInstallJob::CopyTree(std::string source, std::string destination) {
    return CopyTreeWithRule(std::move(source), std::move(destination), true);
}

int CInstallJob::CopyTreeWithRule(std::string source, std::string destination, bool applyRule) {
    TidyDestination(destination);
    int result = 0;
    const Listing listing =
        ForEachEntry(source, destination,
                     [&](const platform::FolderEntry& entry, const std::string& from, const std::string& to) {
                         if (entry.isFolder) {
                             CreateDestinationFolder(to);
                             result = CopyTreeWithRule(from, to, applyRule);
                         } else {
                             const Answer held = applyRule ? HeldBack(from) : Answer::No;
                             if (held == Answer::Unknown || (held == Answer::No && !CopyOneFile(from, to)))
                                 result = kCopyFailed;
                         }
                         // The first failure ends every level of this walk.
                         return result == 0;
                     });
    return listing == Listing::Failed ? kCopyFailed : result;
}

int CInstallJob::CopyPackageTree(std::string source, std::string destination) {
    TidyDestination(destination);
    int result = 0;
    const Listing listing =
        ForEachEntry(source, destination,
                     [&](const platform::FolderEntry& entry, const std::string& from, const std::string& to) {
                         if (!entry.isFolder) {
                             // Of the files held back, one the rule cannot be told for fails.
                             if (ConfirmFileCopy(from, to, false) ? !CopyOneFile(from, to)
                                                                  : HeldBack(from) == Answer::Unknown) {
                                 result |= kCopyFailed;
                                 return false; // ends this folder only; the parent goes on
                             }
                             return true;
                         }
                         CreateDestinationFolder(to);
                         const Answer unit = PakUnit(from, to);
                         if (unit == Answer::Unknown) {
                             result |= kCopyFailed; // a unit that cannot be told is not copied
                         } else if (unit == Answer::Yes) {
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
    return listing == Listing::Failed ? result | kCopyFailed : result;
}

int CInstallJob::CopyApprovedTree(std::string source, std::string destination, bool approved) {
    TidyDestination(destination);
    int result = 0;
    const Listing listing =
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
                         const Answer unit = PakUnit(from, to);
                         if (unit == Answer::Unknown) {
                             result |= kCopyFailed;
                         } else if (unit == Answer::Yes) {
                             if (ConfirmFolderOverwrite(from, to))
                                 result |= CopyTree(from, to);
                         } else if (approved) {
                             result |= CopyTree(from, to);
                         }
                         return true;
                     });
    return listing == Listing::Failed ? result | kCopyFailed : result;
}

bool CInstallJob::ConfirmFileCopy(const std::string& source, const std::string& destination,
                                  bool overwriteAll) {
    if (HeldBack(source) != Answer::No)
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
    const Listing listing =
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
    // What cannot be searched may hold something newer: ask rather than
    // overwrite without a question.
    return found || listing == Listing::Failed;
}

bool CInstallJob::IsDestinationNewer(const std::string& source, const std::string& destination) {
    return platform::IsNewerThan(destination, source);
}

CInstallJob::Answer CInstallJob::FindPakFile(const std::string& folder) {
    platform::PathParts parts;
    if (!platform::SplitPath(folder, parts))
        return Answer::Unknown;
    std::string probe;
    if (!platform::MakePath(probe, "", folder, parts.name, ".PAK"))
        return Answer::Unknown;
    return platform::PathExists(probe) ? Answer::Yes : Answer::No;
}

CInstallJob::Answer CInstallJob::PakUnit(const std::string& source, const std::string& destination) {
    const Answer inSource = FindPakFile(source);
    if (inSource == Answer::Yes)
        return Answer::Yes;
    const Answer inDestination = FindPakFile(destination);
    if (inDestination == Answer::Yes)
        return Answer::Yes;
    return inSource == Answer::Unknown || inDestination == Answer::Unknown ? Answer::Unknown : Answer::No;
}

CInstallJob::Answer CInstallJob::FindDatabaseFile(const std::string& path) {
    platform::PathParts parts;
    if (!platform::SplitPath(path, parts))
        return Answer::Unknown;
    return platform::EqualsNoCase(parts.name, "PlcInfo") && platform::EqualsNoCase(parts.ext, ".xml")
               ? Answer::Yes
               : Answer::No;
}

CInstallJob::Answer CInstallJob::HeldBack(const std::string& path) const {
    return allowDatabaseFile ? Answer::No : FindDatabaseFile(path);
}

bool CInstallJob::CopyOneFile(const std::string& source, const std::string& destination) {
    // A path past the limit names no file the system can write.
    if (!Fits(source) || !Fits(destination) || !platform::CopyFileOverwrite(source, destination)) {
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
