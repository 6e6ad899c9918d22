// The install of one target: the package copy, the simulator data, the
// driver-database update, and the record of what each did. The setup
// dialog's install run and the /p mode both install through it and only show
// or return the record it gives; the run log gets the same facts as they
// happen.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "installer/engine/JobOwner.h"
#include "installer/log/InstallRecord.h"

// What to install where, and by which rules.
struct InstallRequest {
    // The copy's rules: the dialog's, with its questions and special folders
    // (a newer file or unit is asked about), or the /p mode's, which copies
    // everything with overwrite and asks nothing.
    enum class Rules { Package, Everything };

    std::string displayName;
    std::string packageFolder; // the installer's own folder, with a trailing separator
    std::string installFolder; // the target's install folder; empty: the target fails
    std::string sourceFolder;  // the package tree, relative to packageFolder; empty: the target fails
    // Whether installFolder is the /p folder that the administrator typed,
    // taken as the system takes it (relative, blanks and all), rather than an
    // Uninstall entry's (InstallFolderProblem, TargetRules.h).
    bool commandLineFolder = false;
    Rules rules = Rules::Package;
    bool allowDatabaseFile = false; // whether PlcInfo.xml of the tree may be copied
    bool installManual = false;     // whether a "Manual" folder of the package is considered
    bool copySimulator = false;     // copy "SRC/Simulator" into the shared folder below
    std::string shareFolder;        // as CShareFolder::SetShareFolder
    std::string shareSubfolder;     // as CShareFolder::SetShareSubfolder
    bool updateDatabase = false;    // run the host's rebuild tool after a good copy
};

// Installs one target and returns its record (InstallRecord.h), in this order:
//  1. Nothing is copied, made or run for a target that TargetProblem
//     (TargetRules.h) refuses: no install folder or one not taken as written,
//     no source folder or one that is no package tree, either folder missing
//     or unusable, an install folder inside the package or around it. It
//     fails (CopyFailed) with `failure` saying why.
//  2. The package copy, by the request's rules. Every file decision and
//     every folder that could not be walked is recorded and logged as it is
//     made. A destination file that already is the same is left alone.
//     It is journalled (InstallJournal.h): a journal an earlier run left in
//     the target is completed first (a failure there fails the target with
//     nothing copied), and a copy that fails is put back as it was before,
//     `restore` saying how that went.
//  3. After a copy without failure: the simulator data (when asked for; its
//     failure does not change the status) and the driver-database update
//     (when asked for; its failure makes the status DatabaseFailed).
//  4. The outcome is written to the run log (runlog::Outcome).
// Questions go to `owner` by kind and path; a No keeps the newer
// destination. The owner's StepProgress follows the package copy.
TargetRecord InstallTarget(const InstallRequest& request, JobOwner& owner);

// From now on every target's install asks `check` last, before it commits:
// false (with `why`) fails the target, which is then put back as it was.
// Start-up checks here that the package's settings files are still the ones
// the run read, so no target commits what another version would install.
void SetTargetCommitCheck(std::function<bool(std::string& why)> check);

// Step 1's refusal: why nothing at all would be installed for `request`, or
// empty when its copy can start.
std::string InstallRefusal(const InstallRequest& request);

// The record of a row the user left unchecked: nothing ran for it. It is
// logged (runlog::Outcome) and returned.
TargetRecord SkipTarget(const InstallRequest& request, const std::string& why);

// After a failed copy, what became of the target: a text that the copy was
// restored, or that it could not be (to end the failure's line), then one
// line per path not put back. Empty when nothing was to be restored.
std::vector<std::string> RestoreLines(const TargetRecord& record);

// The first reason the record holds for its status, for one line of text:
// `failure`, else the database's why for a failed update, else the first
// failure of the package copy (FirstCopyFailure); empty for an installed
// target.
std::string FailureReason(const TargetRecord& record);

// The failure that says why a copy failed, among the records it appended to
// `record` from file `fromFile` and folder `fromFolder` on: the first failed
// file of the package tree (or, with `share`, of the simulator data), else
// the first folder that could not be listed; both null when there is none.
struct CopyFailure {
    const FileRecord* file = nullptr;
    const FolderRecord* folder = nullptr;
};
CopyFailure FirstCopyFailure(const TargetRecord& record, bool share, std::size_t fromFile = 0,
                             std::size_t fromFolder = 0);
