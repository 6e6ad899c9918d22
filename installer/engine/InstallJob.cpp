#include "installer/engine/InstallJob.h"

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

std::string PackageSource(const std::string& packageFolder, const char* name) {
    return packageFolder + "SRC" + platform::Separator() + name;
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

// Why a copy of the package file `source` failed: the source named when its
// side failed (it could not be read, or changed while it was copied), else
// the system's text of the destination's failure.
std::string CopyError(const std::string& source) {
    const std::string error = platform::LastErrorText();
    const std::string sourceSide = platform::CopySourceFailure();
    return sourceSide.empty() ? error : "the package file " + source + " " + sourceSide;
}

// The system's text for a listing that failed, or a fallback when it has none.
std::string ListingError() {
    const std::string text = platform::LastErrorText();
    return text.empty() ? std::string("the folder could not be listed") : text;
}

// Opens `root` from the root of its file system, following no link that an
// ordinary user could have planted, then `destination` below it one folder
// at a time without following links, making only its last level when
// missing.
bool OpenBelowRoot(const std::string& root, const std::string& destination, platform::GuardedFolder& folder) {
    if (destination.compare(0, root.size(), root) != 0 || !folder.OpenPath(root))
        return false;
    const std::string separators = {platform::Separator(), '/'};
    std::vector<std::string> names = platform::SplitPathNames(destination.substr(root.size()), separators);
    names.erase(std::remove(names.begin(), names.end(), std::string()), names.end());
    for (std::size_t n = 0; n < names.size(); ++n) {
        platform::GuardedFolder child;
        const bool opened = child.OpenChild(folder, names[n], n + 1 == names.size());
        folder = std::move(child); // a failed one keeps its Failure()
        if (!opened)
            return false;
    }
    return true;
}

// True when `folder` can be listed, that is when it exists as a folder.
bool FolderFound(const std::string& folder) {
    platform::FolderListing listing;
    return listing.Open(folder);
}

} // namespace

bool HasInstalledManual(const std::string& manualFolder) {
    const char sep = platform::Separator();
    return FolderFound(manualFolder + sep + "device" + sep) ||
           FolderFound(manualFolder + sep + "ja" + sep + "device" + sep);
}

CInstallJob::CInstallJob(std::string installer, std::string source, std::string target, JobOwner* owner,
                         bool allow)
    : packageFolder(std::move(installer)), sourceRoot(std::move(source)), targetRoot(std::move(target)),
      owner(owner), allowDatabaseFile(allow) {}

CInstallJob CInstallJob::ForDialog(JobOwner& owner, const std::string& packageFolder) {
    return CInstallJob(packageFolder, PackageSource(packageFolder, "Tavorin"), std::string(), &owner, true);
}

CInstallJob CInstallJob::ForFolder(const std::string& packageFolder, const std::string& targetFolder,
                                   bool allow) {
    return CInstallJob(packageFolder, PackageSource(packageFolder, "Tavorin"), targetFolder, nullptr, allow);
}

CInstallJob CInstallJob::ForSimulator(const std::string& packageFolder, const std::string& sharedRoot,
                                      const std::string& destinationFolder) {
    CInstallJob job(packageFolder, PackageSource(packageFolder, "Simulator"), destinationFolder, nullptr,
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
    sourceRoot = packageFolder + relativeFolder;
}

int CInstallJob::InstallPackage() {
    WalkStep root(*this, sourceRoot);
    platform::GuardedFolder target;
    if (!root.Entered() || !OpenTarget(target))
        return kCopyFailed;
    return CopyPackageTree(sourceRoot, target);
}

int CInstallJob::CopyAll() {
    WalkStep root(*this, sourceRoot);
    platform::GuardedFolder target;
    if (!root.Entered() || !OpenTarget(target))
        return kCopyFailed;
    return CopyTree(sourceRoot, target);
}

int CInstallJob::CopyShared() {
    WalkStep root(*this, sourceRoot);
    if (!root.Entered())
        return kCopyFailed;
    // Guarded below the job's shared root, or below the target itself for a
    // job without one.
    platform::GuardedFolder folder;
    if (!OpenBelowRoot(sharedRoot.empty() ? targetRoot : sharedRoot, targetRoot, folder)) {
        NoteFolder(targetRoot, folder.Failure().empty() ? platform::LastErrorText() : folder.Failure());
        return kCopyFailed;
    }
    return CopySharedInto(sourceRoot, folder);
}

bool CInstallJob::OpenTarget(platform::GuardedFolder& target) {
    // Opened from the root of its file system: a link on the way that an
    // ordinary user could have planted is not followed.
    if (target.OpenPath(targetRoot, platform::LinkRule::FollowTrusted))
        return true;
    NoteFolder(targetRoot, target.Failure());
    return false;
}

bool CInstallJob::OpenDestination(const platform::GuardedFolder& parent, const std::string& name,
                                  platform::GuardedFolder& folder) {
    if (folder.OpenChild(parent, name, true))
        return true;
    NoteFolder(parent.Path() + name, folder.Failure());
    return false;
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

int CInstallJob::CopySharedInto(const std::string& source, const platform::GuardedFolder& destination) {
    destination.RemoveStaleCopies();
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
                    NoteFolder(to, child.Failure());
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
                Note({from, to, FileResult::Failed, was, shareFiles, CopyError(from)});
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

int CInstallJob::CopyTree(const std::string& source, const platform::GuardedFolder& destination) {
    destination.RemoveStaleCopies();
    int result = 0;
    const Listing listing = ForEachEntry(
        source, destination.Path(),
        [&](const platform::FolderEntry& entry, const std::string& from, const std::string& to) {
            // The first failure ends every level of this walk: what is left
            // of the listing is only recorded.
            if (result != 0)
                return NoteNotAttempted(entry, from, to);
            if (entry.isFolder) {
                WalkStep step(*this, from);
                platform::GuardedFolder folder;
                if (!step.Entered() || !OpenDestination(destination, entry.name, folder))
                    result = kCopyFailed;
                else
                    result = CopyTree(from, folder);
            } else {
                const Answer held = HeldBack(from);
                if (held == Answer::Yes)
                    Note({from, to, FileResult::HeldBack, Compare(from, to), false, std::string()});
                else if (held == Answer::Unknown)
                    result = FailPath(from, to);
                else if (!CopyOneFile(from, destination, entry.name))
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

bool CInstallJob::CopyIfUnit(const std::string& source, const std::string& destination,
                             const platform::GuardedFolder& folder, int& result) {
    const Answer unit = PakUnit(source, destination);
    if (unit == Answer::Unknown) {
        result |= FailPath(source, destination); // a unit that cannot be told is not copied
    } else if (unit == Answer::Yes) {
        if (ConfirmFolderOverwrite(source, destination, folder))
            result |= CopyTree(source, folder);
    }
    return unit != Answer::No;
}

int CInstallJob::CopyPackageTree(const std::string& source, const platform::GuardedFolder& destination) {
    destination.RemoveStaleCopies();
    int result = 0;
    bool ended = false; // a failed file ended this folder's listing
    const Listing listing =
        ForEachEntry(source, destination.Path(),
                     [&](const platform::FolderEntry& entry, const std::string& from, const std::string& to) {
                         if (ended)
                             return NoteNotAttempted(entry, from, to);
                         if (!entry.isFolder) {
                             const DestinationWas was = Compare(from, to);
                             // Of the files held back, one the rule cannot be told for fails.
                             const bool failed =
                                 ConfirmFileCopy(from, to, was)
                                     ? !CopyOneFile(from, destination, entry.name, was)
                                     : HeldBack(from) == Answer::Unknown && FailPath(from, to);
                             if (failed) {
                                 result |= kCopyFailed;
                                 ended = true; // ends this folder only; the parent goes on
                             }
                             return true;
                         }
                         WalkStep step(*this, from);
                         platform::GuardedFolder folder;
                         // Nothing is made for a folder met again.
                         if (!step.Entered() || !OpenDestination(destination, entry.name, folder)) {
                             result |= kCopyFailed;
                             return true;
                         }
                         if (CopyIfUnit(from, to, folder, result))
                             return true;
                         if (platform::EqualsNoCase(entry.name, "Protocol")) {
                             const bool approved = ConfirmFolderOverwrite(from, to, folder);
                             result |= CopyApprovedTree(from, folder, approved);
                         } else if (platform::EqualsNoCase(entry.name, "Manual")) {
                             if (installManual && HasInstalledManual(to)) {
                                 const bool approved = ConfirmFolderOverwrite(from, to, folder);
                                 result |= CopyApprovedTree(from, folder, approved);
                             }
                         } else {
                             result |= CopyPackageTree(from, folder);
                         }
                         return true;
                     });
    if (listing == Listing::Failed) {
        NoteFolder(source, ListingError());
        return result | kCopyFailed;
    }
    return result;
}

int CInstallJob::CopyApprovedTree(const std::string& source, const platform::GuardedFolder& destination,
                                  bool approved) {
    destination.RemoveStaleCopies();
    int result = 0;
    bool ended = false; // a failed file ended this folder's listing
    const Listing listing =
        ForEachEntry(source, destination.Path(),
                     [&](const platform::FolderEntry& entry, const std::string& from, const std::string& to) {
                         if (ended)
                             return NoteNotAttempted(entry, from, to);
                         if (!entry.isFolder) {
                             // An approved folder's own files pass without the database-file rule.
                             if (approved && !CopyOneFile(from, destination, entry.name)) {
                                 result |= kCopyFailed;
                                 ended = true;
                             }
                             return true;
                         }
                         WalkStep step(*this, from);
                         platform::GuardedFolder folder;
                         if (!step.Entered() || !OpenDestination(destination, entry.name, folder))
                             result |= kCopyFailed;
                         else if (!CopyIfUnit(from, to, folder, result) && approved)
                             result |= CopyTree(from, folder);
                         return true;
                     });
    if (listing == Listing::Failed) {
        NoteFolder(source, ListingError());
        return result | kCopyFailed;
    }
    return result;
}

bool CInstallJob::ConfirmFileCopy(const std::string& source, const std::string& destination,
                                  DestinationWas was) {
    const Answer held = HeldBack(source);
    if (held != Answer::No) {
        if (held == Answer::Yes)
            Note({source, destination, FileResult::HeldBack, was, false, std::string()});
        return false;
    }
    if (was != DestinationWas::Newer)
        return true;
    if (Ask(OwnerQuestion::OverwriteNewerFile, destination))
        return true;
    Note({source, destination, FileResult::Kept, was, false, std::string()});
    return false;
}

bool CInstallJob::ConfirmFolderOverwrite(const std::string& source, const std::string& destination,
                                         const platform::GuardedFolder& folder) {
    if (!HasNewerInDestination(source, folder))
        return true;
    if (Ask(OwnerQuestion::OverwriteNewerFolder, destination))
        return true;
    // The folder stands for everything under it that this No keeps.
    FileRecord kept{source, destination, FileResult::Kept, DestinationWas::Newer, false, std::string()};
    kept.folder = true;
    Note(kept);
    return false;
}

bool CInstallJob::HasNewerInDestination(const std::string& source,
                                        const platform::GuardedFolder& destination) {
    bool found = false;
    const Listing listing = ForEachEntry(
        source, destination.Path(),
        [&](const platform::FolderEntry& entry, const std::string& from, const std::string& to) {
            if (entry.isFolder) {
                // Only the destination's own .PAK unit is left out of the search;
                // a folder met again below itself, or one that is a link the copy
                // does not follow, is the copy's failure, not the search's.
                WalkStep step(*this, from, false);
                platform::GuardedFolder folder;
                if (step.Entered() && folder.OpenChild(destination, entry.name, false) && !HasPakFile(to))
                    found = HasNewerInDestination(from, folder);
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

bool CInstallJob::CopyOneFile(const std::string& source, const platform::GuardedFolder& folder,
                              const std::string& name) {
    return CopyOneFile(source, folder, name, Compare(source, folder.Path() + name));
}

bool CInstallJob::CopyOneFile(const std::string& source, const platform::GuardedFolder& folder,
                              const std::string& name, DestinationWas was) {
    const std::string destination = folder.Path() + name;
    if (was == DestinationWas::Same) {
        // Already there: no write, no new file.
        Note({source, destination, FileResult::Same, was, shareFiles, std::string()});
    } else if (!platform::FitsPathLimit(source) || !platform::FitsPathLimit(destination)) {
        // A path past the limit names no file the system can write.
        Note({source, destination, FileResult::Failed, was, shareFiles,
              "the path does not fit the system's limit"});
        return false;
    } else if (!folder.CopyFileInto(source, name)) {
        Note({source, destination, FileResult::Failed, was, shareFiles, CopyError(source)});
        return false;
    } else {
        Note({source, destination, FileResult::Copied, was, shareFiles, std::string()});
    }
    if (owner)
        owner->StepProgress();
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
    return owner != nullptr && owner->Ask(question, path);
}
