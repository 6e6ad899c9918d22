#include "installer/engine/InstallJob.h"

#include "installer/engine/EngineHelpers.h"
#include "installer/engine/FolderWalk.h"
#include "installer/log/RunLog.h"
#include "platform/CompareFiles.h"
#include "platform/ErrorText.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Text.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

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

DestinationWas Compare(const std::string& source, const std::string& destination) {
    switch (platform::CompareFiles(source, destination)) {
    case platform::FileComparison::Absent:
        return DestinationWas::Absent;
    case platform::FileComparison::Same:
        return DestinationWas::Same;
    case platform::FileComparison::Newer:
        return DestinationWas::Newer;
    case platform::FileComparison::Older:
        break;
    }
    return DestinationWas::Older;
}

// The system's text for a listing that failed, or a fallback when it has none.
std::string ListingError() {
    const std::string text = platform::LastErrorText();
    return text.empty() ? std::string("the folder could not be listed") : text;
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
    job.shareFiles = true;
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
    WalkStep root(*this, sourceRoot);
    return root.Entered() ? CopyPackageTree(sourceRoot, targetRoot) : kCopyFailed;
}

int CInstallJob::CopyAll() {
    WalkStep root(*this, sourceRoot);
    return root.Entered() ? CopyTree(sourceRoot, targetRoot) : kCopyFailed;
}

int CInstallJob::CopyShared() {
    WalkStep root(*this, sourceRoot);
    return root.Entered() ? CopySharedTree(sourceRoot, targetRoot) : kCopyFailed;
}

CInstallJob::WalkStep::WalkStep(CInstallJob& job, const std::string& folder, bool record) : job(job) {
    platform::FolderIdentity identity;
    if (!platform::IdentifyFolder(folder, identity)) {
        // A folder that is not there is walked as before: its listing says so.
        if (platform::LookUpPath(folder) == platform::PathState::Absent) {
            entered = true;
            return;
        }
        if (record)
            job.NoteFolder(folder, platform::LastErrorText());
        return;
    }
    if (std::find(job.walkPath.begin(), job.walkPath.end(), identity) != job.walkPath.end()) {
        if (record)
            job.NoteFolder(folder, "the folder is already on the walk's path (a link loop): not walked");
        return;
    }
    job.walkPath.push_back(identity);
    entered = pushed = true;
}

CInstallJob::WalkStep::~WalkStep() {
    if (pushed)
        job.walkPath.pop_back();
}

int CInstallJob::CopySharedTree(std::string source, std::string destination) {
    platform::GuardedFolder folder;
    if (!OpenBelowRoot(sharedRoot.empty() ? destination : sharedRoot, destination, folder)) {
        NoteFolder(destination, platform::LastErrorText());
        return kCopyFailed;
    }
    return CopySharedInto(source, folder);
}

int CInstallJob::CopySharedInto(const std::string& source, const platform::GuardedFolder& destination) {
    platform::RemoveStaleCopies(destination.Path());
    int result = 0;
    const Listing listing = ForEachEntry(
        source, source, [&](const platform::FolderEntry& entry, const std::string& from, const std::string&) {
            const std::string to = destination.Path() + entry.name;
            if (result != 0)
                return NoteNotAttempted(entry, from, to);
            if (entry.isFolder) {
                WalkStep step(*this, from);
                platform::GuardedFolder child;
                if (!step.Entered()) {
                    result = kCopyFailed;
                } else if (!child.OpenChild(destination, entry.name, true)) {
                    NoteFolder(to, platform::LastErrorText());
                    result = kCopyFailed;
                } else {
                    result = CopySharedInto(from, child);
                }
                // The first failure ends every level of this walk: what is
                // left of the listing is only recorded.
                return true;
            }
            const DestinationWas was = Compare(from, to);
            if (was == DestinationWas::Same) {
                Note({from, to, FileResult::Same, was, shareFiles, std::string()});
                return true;
            }
            if (!destination.CopyFileInto(from, entry.name)) {
                Note({from, to, FileResult::Failed, was, shareFiles, platform::LastErrorText()});
                result = kCopyFailed;
            } else {
                Note({from, to, FileResult::Copied, was, shareFiles, std::string()});
            }
            return true;
        });
    if (listing == Listing::Failed) {
        NoteFolder(source, ListingError());
        return kCopyFailed;
    }
    return result;
}

int CInstallJob::CopyTree(std::string source, std::string destination) {
    return CopyTreeWithRule(std::move(source), std::move(destination), true);
}

int CInstallJob::CopyTreeWithRule(std::string source, std::string destination, bool applyRule) {
    TidyDestination(destination);
    int result = 0;
    const Listing listing = ForEachEntry(
        source, destination,
        [&](const platform::FolderEntry& entry, const std::string& from, const std::string& to) {
            // The first failure ends every level of this walk: what is left
            // of the listing is only recorded.
            if (result != 0)
                return NoteNotAttempted(entry, from, to);
            if (entry.isFolder) {
                WalkStep step(*this, from);
                if (!step.Entered()) {
                    result = kCopyFailed;
                } else {
                    CreateDestinationFolder(to);
                    result = CopyTreeWithRule(from, to, applyRule);
                }
            } else {
                const Answer held = applyRule ? HeldBack(from) : Answer::No;
                if (held == Answer::Yes)
                    Note({from, to, FileResult::HeldBack, Compare(from, to), false, std::string()});
                else if (held == Answer::Unknown)
                    result = FailPath(from, to);
                else if (!CopyOneFile(from, to))
                    result = kCopyFailed;
            }
            return true;
        });
    if (listing == Listing::Failed) {
        NoteFolder(source, ListingError());
        return kCopyFailed;
    }
    return result;
}

int CInstallJob::CopyPackageTree(std::string source, std::string destination) {
    TidyDestination(destination);
    int result = 0;
    bool ended = false; // a failed file ended this folder's listing
    const Listing listing =
        ForEachEntry(source, destination,
                     [&](const platform::FolderEntry& entry, const std::string& from, const std::string& to) {
                         if (ended)
                             return NoteNotAttempted(entry, from, to);
                         if (!entry.isFolder) {
                             const DestinationWas was = Compare(from, to);
                             // Of the files held back, one the rule cannot be told for fails.
                             const bool failed =
                                 ConfirmFileCopy(from, to, false, was)
                                     ? !CopyOneFile(from, to, was)
                                     : HeldBack(from) == Answer::Unknown && FailPath(from, to);
                             if (failed) {
                                 result |= kCopyFailed;
                                 ended = true; // ends this folder only; the parent goes on
                             }
                             return true;
                         }
                         WalkStep step(*this, from);
                         if (!step.Entered()) {
                             result |= kCopyFailed; // nothing is made for a folder met again
                             return true;
                         }
                         CreateDestinationFolder(to);
                         const Answer unit = PakUnit(from, to);
                         if (unit == Answer::Unknown) {
                             result |= FailPath(from, to); // a unit that cannot be told is not copied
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
    if (listing == Listing::Failed) {
        NoteFolder(source, ListingError());
        return result | kCopyFailed;
    }
    return result;
}

int CInstallJob::CopyApprovedTree(std::string source, std::string destination, bool approved) {
    TidyDestination(destination);
    int result = 0;
    bool ended = false; // a failed file ended this folder's listing
    const Listing listing =
        ForEachEntry(source, destination,
                     [&](const platform::FolderEntry& entry, const std::string& from, const std::string& to) {
                         if (ended)
                             return NoteNotAttempted(entry, from, to);
                         if (!entry.isFolder) {
                             // An approved folder's own files pass without the database-file rule.
                             if (approved && !CopyOneFile(from, to)) {
                                 result |= kCopyFailed;
                                 ended = true;
                             }
                             return true;
                         }
                         WalkStep step(*this, from);
                         if (!step.Entered()) {
                             result |= kCopyFailed;
                             return true;
                         }
                         CreateDestinationFolder(to);
                         const Answer unit = PakUnit(from, to);
                         if (unit == Answer::Unknown) {
                             result |= FailPath(from, to);
                         } else if (unit == Answer::Yes) {
                             if (ConfirmFolderOverwrite(from, to))
                                 result |= CopyTree(from, to);
                         } else if (approved) {
                             result |= CopyTree(from, to);
                         }
                         return true;
                     });
    if (listing == Listing::Failed) {
        NoteFolder(source, ListingError());
        return result | kCopyFailed;
    }
    return result;
}

bool CInstallJob::ConfirmFileCopy(const std::string& source, const std::string& destination,
                                  bool overwriteAll, DestinationWas was) {
    const Answer held = HeldBack(source);
    if (held != Answer::No) {
        if (held == Answer::Yes)
            Note({source, destination, FileResult::HeldBack, was, false, std::string()});
        return false;
    }
    if (overwriteAll || was != DestinationWas::Newer)
        return true;
    if (Ask(OwnerQuestion::OverwriteNewerFile, destination))
        return true;
    Note({source, destination, FileResult::Kept, was, false, std::string()});
    return false;
}

bool CInstallJob::ConfirmFolderOverwrite(const std::string& source, const std::string& destination) {
    if (!HasNewerInDestination(source, destination))
        return true;
    if (Ask(OwnerQuestion::OverwriteNewerFolder, destination))
        return true;
    // The folder stands for everything under it that this No keeps.
    Note({source, destination, FileResult::Kept, DestinationWas::Newer, false, std::string()});
    return false;
}

bool CInstallJob::HasNewerInDestination(std::string source, std::string destination) {
    bool found = false;
    const Listing listing =
        ForEachEntry(source, destination,
                     [&](const platform::FolderEntry& entry, const std::string& from, const std::string& to) {
                         if (entry.isFolder) {
                             // Only the destination's own .PAK unit is left out of the search;
                             // a folder met again below itself is the copy's failure, not the search's.
                             WalkStep step(*this, from, false);
                             if (step.Entered() && !HasPakFile(to))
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
    return platform::CompareFiles(source, destination) == platform::FileComparison::Newer;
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
    return CopyOneFile(source, destination, Compare(source, destination));
}

bool CInstallJob::CopyOneFile(const std::string& source, const std::string& destination, DestinationWas was) {
    if (was == DestinationWas::Same) {
        // Already there: no write, no new file.
        Note({source, destination, FileResult::Same, was, shareFiles, std::string()});
    } else if (!Fits(source) || !Fits(destination)) {
        // A path past the limit names no file the system can write.
        Note({source, destination, FileResult::Failed, was, shareFiles,
              "the path does not fit the system's limit"});
        return false;
    } else if (!platform::CopyFileOverwrite(source, destination)) {
        Note({source, destination, FileResult::Failed, was, shareFiles, platform::LastErrorText()});
        return false;
    } else {
        Note({source, destination, FileResult::Copied, was, shareFiles, std::string()});
    }
    if (dialog)
        dialog->StepProgress();
    return true;
}

int CInstallJob::FailPath(const std::string& source, const std::string& destination) {
    Note({source, destination, FileResult::Failed, DestinationWas::Older, shareFiles,
          "the path does not fit the system's limit"});
    return kCopyFailed;
}

bool CInstallJob::NoteNotAttempted(const platform::FolderEntry& entry, const std::string& source,
                                   const std::string& destination) {
    DestinationWas was = DestinationWas::Absent;
    if (!entry.isFolder)
        was = Compare(source, destination);
    else if (platform::LookUpPath(destination) != platform::PathState::Absent)
        was = DestinationWas::Older;
    Note({source, destination, FileResult::NotAttempted, was, shareFiles, std::string()});
    return true;
}

void CInstallJob::Note(FileRecord file) {
    runlog::File(file);
    if (record)
        record->files.push_back(std::move(file));
}

void CInstallJob::NoteFolder(const std::string& folder, const std::string& error) {
    FolderRecord entry{folder, error};
    runlog::Folder(entry);
    if (record)
        record->folders.push_back(std::move(entry));
}

bool CInstallJob::Ask(OwnerQuestion question, const std::string& path) {
    // Only a job with an owner asks; without one a newer destination is kept.
    return dialog != nullptr && dialog->Ask(question, path);
}
