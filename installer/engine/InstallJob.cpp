#include "installer/engine/InstallJob.h"

#include "installer/engine/FolderWalk.h"
#include "installer/engine/InstallJournal.h"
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

// The parts are joined without adding a separator after packageFolder, so it has to end in one:
// "C:\P\" and "Tavorin" give "C:\P\SRC\Tavorin".
std::string PackageSource(const std::string& packageFolder, const char* name) {
    return packageFolder + "SRC" + platform::Separator() + name;
}

// Newer means that the destination's file is newer than the source's. Older leaves the switch and
// is returned at the end, so a value without a case would count as Older too.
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

// A target holds a manual when it has Manual/device or Manual/ja/device.
bool HasInstalledManual(const std::string& manualFolder) {
    const char sep = platform::Separator();
    return FolderFound(manualFolder + sep + "device" + sep) ||
           FolderFound(manualFolder + sep + "ja" + sep + "device" + sep);
}

// Stores its arguments and opens nothing. A null owner makes the job silent: no questions and no
// progress steps.
CInstallJob::CInstallJob(std::string installer, std::string source, std::string target, JobOwner* owner,
                         bool allow)
    : packageFolder(std::move(installer)), sourceRoot(std::move(source)), targetRoot(std::move(target)),
      owner(owner), allowDatabaseFile(allow) {}

// The target starts empty, so SetTarget has to name one before a copy. The owner is held by
// pointer and must outlive the job. PlcInfo.xml is not held back unless allowDatabaseFile is
// changed later.
CInstallJob CInstallJob::ForDialog(JobOwner& owner, const std::string& packageFolder) {
    return CInstallJob(packageFolder, PackageSource(packageFolder, "Tavorin"), std::string(), &owner, true);
}

// With no owner, the package walk keeps newer destination files without a question. `allow`
// decides whether PlcInfo.xml may be copied.
CInstallJob CInstallJob::ForFolder(const std::string& packageFolder, const std::string& targetFolder,
                                   bool allow) {
    return CInstallJob(packageFolder, PackageSource(packageFolder, "Tavorin"), targetFolder, nullptr, allow);
}

// Meant for CopyShared: sharedRoot is where its guarded opening starts, and shareFiles marks the
// file records. The false for the database file matters to the walks that consult HeldBack, and
// CopyShared's walk is not one of them.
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

// Joined directly to packageFolder, without the "SRC" level that PackageSource adds, so
// relativeFolder has to contain that level itself when it is wanted.
void CInstallJob::SetSourceFolder(const std::string& relativeFolder) {
    sourceRoot = packageFolder + relativeFolder;
}

int CInstallJob::InstallPackage() {
    WalkStep root(*this, sourceRoot);
    platform::GuardedFolder target;
    if (!root.Entered() || !OpenTarget(target))
        return kCopyFailed;
    return Walk(sourceRoot, target, WalkMode::Package);
}

int CInstallJob::CopyAll() {
    WalkStep root(*this, sourceRoot);
    platform::GuardedFolder target;
    if (!root.Entered() || !OpenTarget(target))
        return kCopyFailed;
    return Walk(sourceRoot, target, WalkMode::Everything);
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
    return Walk(sourceRoot, folder, WalkMode::Shared);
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
    if (journal && !journal->BeforeFolder(parent.Path() + name)) {
        NoteFolder(parent.Path() + name, journal->Why());
        return false;
    }
    if (folder.OpenChild(parent, name, true))
        return true;
    NoteFolder(parent.Path() + name, folder.Failure());
    return false;
}

// Recognises loops by the folder's identity and not by its path, since a link gives the same
// folder another path. Example: A is being walked and A\B is a link to A; B yields A's identity,
// which is already on walkPath, so B is not entered. The same folder met twice side by side is
// walked twice, because the first step has left the path by then.
CInstallJob::WalkStep::WalkStep(CInstallJob& job, const std::string& folder, bool record) : job(job) {
    platform::FolderIdentity identity;
    if (!platform::IdentifyFolder(folder, identity)) {
        // A folder that is not there is walked as before: its listing says so.
        if (platform::LookUpPath(folder) == platform::PathState::Absent) {
            entered = true;
            return;
        }
        // `record` is the constructor's parameter here, false for a mere search, and not the job's
        // member of the same name.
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

// Tests `pushed` and not `entered`: a step for an absent folder is entered but put nothing on the
// path, and popping then would remove the identity of a folder still being walked. Steps must end
// in reverse order of their start, which their use as local variables ensures.
CInstallJob::WalkStep::~WalkStep() {
    if (pushed)
        job.walkPath.pop_back();
}

int CInstallJob::Walk(const std::string& source, const platform::GuardedFolder& destination, WalkMode mode) {
    destination.RemoveStaleCopies();
    // The simulator data and a folder copied whole end every level of the
    // walk at their first failure; the package tree's rules end only the
    // folder whose file failed (the parent goes on). What is left of a
    // listing after that is only recorded.
    const bool failureEndsWalk = mode == WalkMode::Shared || mode == WalkMode::Everything;
    int result = 0;
    bool ended = false; // a failed file ended this folder's listing
    const Listing listing =
        ForEachEntry(source, destination.Path(),
                     [&](const platform::FolderEntry& entry, const std::string& from, const std::string& to) {
                         if (failureEndsWalk ? result != 0 : ended)
                             return NoteNotAttempted(entry, from, to);
                         if (!entry.isFolder) {
                             if (!WalkFile(from, to, destination, entry.name, mode)) {
                                 result |= kCopyFailed;
                                 ended = true;
                             }
                             return true;
                         }
                         WalkStep step(*this, from);
                         platform::GuardedFolder folder;
                         // Nothing is made for a folder met again.
                         if (!step.Entered() || !OpenDestination(destination, entry.name, folder))
                             result |= kCopyFailed;
                         else
                             result |= WalkFolder(from, to, entry.name, folder, mode);
                         return true;
                     });
    if (listing == Listing::Failed) {
        NoteFolder(source, ListingError());
        return kCopyFailed;
    }
    return result;
}

bool CInstallJob::WalkFile(const std::string& source, const std::string& destination,
                           const platform::GuardedFolder& folder, const std::string& name, WalkMode mode) {
    switch (mode) {
    case WalkMode::Shared: {
        // No rule, no progress step: the simulator data is not counted.
        const DestinationWas was = Compare(source, destination);
        if (was == DestinationWas::Same) {
            Note({source, destination, FileResult::Same, was, shareFiles, std::string()});
            return true;
        }
        if (!folder.CopyFileInto(source, name)) {
            Note({source, destination, FileResult::Failed, was, shareFiles, CopyError(source)});
            return false;
        }
        Note({source, destination, FileResult::Copied, was, shareFiles, std::string()});
        return true;
    }
    case WalkMode::Everything: {
        const Answer held = HeldBack(source);
        if (held == Answer::Yes) {
            Note({source, destination, FileResult::HeldBack, Compare(source, destination), false,
                  std::string()});
            return true;
        }
        if (held == Answer::Unknown)
            return FailPath(source, destination) == 0;
        return CopyOneFile(source, folder, name);
    }
    case WalkMode::Package: {
        const DestinationWas was = Compare(source, destination);
        if (ConfirmFileCopy(source, destination, was))
            return CopyOneFile(source, folder, name, was);
        // Of the files held back, one the rule cannot be told for fails.
        return !(HeldBack(source) == Answer::Unknown && FailPath(source, destination));
    }
    case WalkMode::Approved:
        // An approved folder's own files pass without the database-file rule.
        return CopyOneFile(source, folder, name);
    case WalkMode::Declined:
        break;
    }
    return true;
}

int CInstallJob::WalkFolder(const std::string& source, const std::string& destination,
                            const std::string& name, const platform::GuardedFolder& folder, WalkMode mode) {
    int result = 0;
    switch (mode) {
    case WalkMode::Shared:
    case WalkMode::Everything:
        return Walk(source, folder, mode);
    case WalkMode::Package:
        if (CopyIfUnit(source, destination, folder, result))
            return result;
        if (platform::EqualsNoCase(name, "Protocol") ||
            (platform::EqualsNoCase(name, "Manual") && installManual && HasInstalledManual(destination))) {
            const bool approved = ConfirmFolderOverwrite(source, destination, folder);
            return Walk(source, folder, approved ? WalkMode::Approved : WalkMode::Declined);
        }
        // A Manual folder of a host without its manual is left alone.
        return platform::EqualsNoCase(name, "Manual") ? 0 : Walk(source, folder, WalkMode::Package);
    case WalkMode::Approved:
        if (!CopyIfUnit(source, destination, folder, result))
            result |= Walk(source, folder, WalkMode::Everything);
        return result;
    case WalkMode::Declined:
        CopyIfUnit(source, destination, folder, result);
        return result;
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
            result |= Walk(source, folder, WalkMode::Everything);
    }
    return unit != Answer::No;
}

// The database-file rule comes first, so the owner is not asked about a file that would be held
// back anyway. An undecidable file returns false without a record; the caller finds it by calling
// HeldBack again and records the failure. A file that is the same passes here, and CopyOneFile
// then skips the write.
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

// Walks the source side, so a file that exists only in the destination raises no question: the
// copy would not touch it.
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
                // Opened with false so that the search makes no folders. A subfolder that the
                // destination lacks cannot hold anything newer and is passed over.
                platform::GuardedFolder folder;
                if (step.Entered() && folder.OpenChild(destination, entry.name, false) && !HasPakFile(to))
                    found = HasNewerInDestination(from, folder);
            } else {
                found = IsDestinationNewer(from, to);
            }
            // Ends the walk at the first hit. That is also why `found` can simply be assigned
            // above: no later entry can reset it.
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
    return platform::LookUpPath(probe) == platform::PathState::Present ? Answer::Yes : Answer::No;
}

// One side is enough to make a unit, so Yes outweighs Unknown, and Unknown outweighs No. Example:
// a source without the file and a destination whose path cannot be composed give Unknown, which
// CopyIfUnit turns into a failure.
CInstallJob::Answer CInstallJob::PakUnit(const std::string& source, const std::string& destination) {
    const Answer inSource = FindPakFile(source);
    if (inSource == Answer::Yes)
        return Answer::Yes;
    const Answer inDestination = FindPakFile(destination);
    if (inDestination == Answer::Yes)
        return Answer::Yes;
    return inSource == Answer::Unknown || inDestination == Answer::Unknown ? Answer::Unknown : Answer::No;
}

// Goes by the file's name alone, in any case and any folder: "DB\ja\PLCINFO.XML" is a Yes.
CInstallJob::Answer CInstallJob::FindDatabaseFile(const std::string& path) {
    platform::PathParts parts;
    if (!platform::SplitPath(path, parts))
        return Answer::Unknown;
    return platform::EqualsNoCase(parts.name, "PlcInfo") && platform::EqualsNoCase(parts.ext, ".xml")
               ? Answer::Yes
               : Answer::No;
}

// When the file is allowed the path is not even split, so the answer cannot be Unknown.
CInstallJob::Answer CInstallJob::HeldBack(const std::string& path) const {
    return allowDatabaseFile ? Answer::No : FindDatabaseFile(path);
}

// For callers that have not compared the two files yet.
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
    } else if (journal && !journal->BeforeReplace(destination)) {
        Note({source, destination, FileResult::Failed, was, shareFiles, journal->Why()});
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

// Older is entered without comparing anything. The code is returned so that callers can assign it,
// add it to a result or use it as a true condition.
int CInstallJob::FailPath(const std::string& source, const std::string& destination) {
    Note({source, destination, FileResult::Failed, DestinationWas::Older, shareFiles,
          "the path does not fit the system's limit"});
    return kCopyFailed;
}

// A folder gets one record that stands for everything below it. For a folder `was` tells merely
// whether something is there: Absent if not, otherwise Older, also when the look-up failed. The
// result is true so that the walks can return it and go on listing.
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
    // The log comes first, because the move below takes the record's strings away. It is written
    // even when no `record` is attached.
    runlog::File(file);
    if (record)
        record->files.push_back(std::move(file));
}

// Records a folder that could not be opened, listed or entered, with the reason; logged before the
// move, as in Note.
void CInstallJob::NoteFolder(const std::string& folder, const std::string& error) {
    FolderRecord entry{folder, error};
    runlog::Folder(entry);
    if (record)
        record->folders.push_back(std::move(entry));
}

// Callers read false as a No, so what is in the destination stays.
bool CInstallJob::Ask(OwnerQuestion question, const std::string& path) {
    // Only a job with an owner asks; without one a newer destination is kept.
    return owner != nullptr && owner->Ask(question, path);
}
