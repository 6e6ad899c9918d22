// The install operation as its three callers use it: the setup dialog, the
// unattended mode and /p each build one InstallRequest here and call
// InstallTarget (InstallTarget.h) with it; the texts they show for its
// outcome come from here as well, so that the three say the same.
#pragma once

#include <string>
#include <vector>

#include "installer/engine/InstallTarget.h"

// One offered copy of the host, as the search found it: what its install
// needs of the search's record.
struct CopyOffer {
    std::string displayName;
    std::string installFolder; // the entry's InstallLocation; may be empty
    std::string sourceFolder;  // the package tree for the copy's version; may be empty
    bool installManual = false;
    bool updateDatabase = false;
    std::string shareFolder;
    std::string shareSubfolder;
};

// An offered copy's install: its package tree by the copy rules, with
// questions, then the simulator data and, when the copy asks for it, the
// driver database. The package's own PlcInfo.xml is never copied: the host's
// tool rebuilds the database instead.
InstallRequest OfferRequest(const std::string& packageFolder, const CopyOffer& offer);

// OfferRequest for a record of the search (TargetInfo), which the engine
// does not know by name: it takes the record's fields of the same names.
template <class Target> InstallRequest RowRequest(const std::string& packageFolder, const Target& target) {
    CopyOffer offer;
    offer.displayName = target.displayName;
    offer.installFolder = target.installFolder;
    offer.sourceFolder = target.sourceFolder;
    offer.installManual = target.installManual;
    offer.updateDatabase = target.updateDriverInfo;
    offer.shareFolder = target.shareFolder;
    offer.shareSubfolder = target.shareSubfolder;
    return OfferRequest(packageFolder, offer);
}

// The /p install into `folder` (as SilentInstallFolder gives it): the
// package's "SRC/Tavorin" tree, everything with overwrite and no questions,
// PlcInfo.xml only where CanCopyDatabaseFile allows it, then the
// driver-database update.
InstallRequest FolderRequest(const std::string& packageFolder, const std::string& folder);

// What a /p install ended with: the exit code, and the lines that say why
// (for standard error, in order; none for a clean install).
struct FolderOutcome {
    int code = 0;
    std::vector<std::string> said;
};

// The /p install into `folder` with its marker. A target that is the
// package, lies inside it or holds it is refused before anything in it is
// touched. The marker of an earlier run goes before anything is copied
// (RemoveMarker): one that cannot be removed would claim success for
// whatever this run leaves, so nothing is copied then (3). Then
// InstallTarget with FolderRequest: a failed copy gives its copy result (3
// unless it has its own); the target is put back as it was, and so is an
// earlier marker (also after a refusal that changed nothing); a failed driver-database
// update keeps 0 and is said. After a good copy the marker is made anew; one
// that cannot be made keeps 0, is said and logged. An empty `packageFolder`
// (an executable path too long to split) installs nothing: 3.
FolderOutcome InstallIntoFolder(const std::string& packageFolder, const std::string& folder);

// `quarnel --rollback FOLDER`: completes an unfinished journal of `folder`,
// then puts back what the last completed install into it changed
// (RollBackLastInstall, InstallJournal.h), removes the marker and, when that
// install ran the rebuild tool, runs it again as it did (a failure of the
// tool is said; the code stays 0). 0 rolled back, 3 it could not be (each
// path not put back is said), kExitNothingToRollBack when no completed
// install is recorded there.
constexpr int kExitNothingToRollBack = 9;
FolderOutcome RollBackFolder(const std::string& packageFolder, const std::string& folder);

// The string id of the Status text for an outcome.
unsigned StatusText(TargetStatus status);

// The Status text for a copy's record: StatusText's, except for an installed
// copy that kept newer folders (the new driver is not installed) or newer
// files (completed, so many kept).
std::string RowStatus(const TargetRecord& record);

// Why a copy failed, for its row's tip (string 163 with the first failure as
// the log records it); empty for an installed copy.
std::string RowReason(const TargetRecord& record);
