#include "installer/engine/InstallOperation.h"

#include "installer/engine/DriverDatabase.h"
#include "installer/engine/InstallJob.h"
#include "installer/engine/InstallJournal.h"
#include "installer/engine/InstallMarker.h"
#include "installer/engine/JobOwner.h"
#include "installer/engine/TargetRules.h"
#include "installer/log/RunLog.h"
#include "installer/resources/resource.h"
#include "platform/CompareFiles.h"
#include "platform/Paths.h"
#include "platform/Resources.h"

InstallRequest OfferRequest(const std::string& packageFolder, const CopyOffer& offer) {
    InstallRequest request;
    request.displayName = offer.displayName;
    request.packageFolder = packageFolder;
    request.installFolder = offer.installFolder;
    request.sourceFolder = offer.sourceFolder;
    request.rules = InstallRequest::Rules::Package;
    request.allowDatabaseFile = false;
    request.installManual = offer.installManual;
    request.copySimulator = true;
    request.shareFolder = offer.shareFolder;
    request.shareSubfolder = offer.shareSubfolder;
    request.updateDatabase = offer.updateDatabase;
    return request;
}

InstallRequest FolderRequest(const std::string& packageFolder, const std::string& folder) {
    InstallRequest request;
    request.displayName = folder;
    request.packageFolder = packageFolder;
    request.installFolder = folder;
    request.commandLineFolder = true;
    request.sourceFolder = std::string("SRC") + platform::Separator() + "Tavorin";
    request.rules = InstallRequest::Rules::Everything;
    request.allowDatabaseFile = CanCopyDatabaseFile(packageFolder, folder);
    request.updateDatabase = true;
    return request;
}

unsigned StatusText(TargetStatus status) {
    switch (status) {
    case TargetStatus::Installed:
        return IDS_INSTALL_COMPLETED;
    case TargetStatus::DatabaseFailed:
        return IDS_DRIVER_UPDATE_FAILED;
    case TargetStatus::CopyFailed:
        break;
    }
    return IDS_INSTALL_FAILED;
}

std::string RowStatus(const TargetRecord& record) {
    if (record.status == TargetStatus::Installed) {
        if (record.KeptFolders() > 0)
            return platform::FormatText(IDS_DRIVER_NOT_INSTALLED_KEPT, std::to_string(record.KeptFolders()));
        if (record.KeptFiles() > 0)
            return platform::FormatText(IDS_COMPLETED_FILES_KEPT, std::to_string(record.KeptFiles()));
    }
    return platform::LoadText(StatusText(record.status));
}

std::string RowReason(const TargetRecord& record) {
    if (record.status == TargetStatus::Installed)
        return std::string();
    const std::string reason = FailureReason(record);
    return reason.empty() ? std::string() : platform::FormatText(IDS_ROW_REASON, reason);
}

namespace {

FolderOutcome Failed(const std::string& why) {
    FolderOutcome outcome;
    outcome.code = kCopyFailed;
    outcome.said.push_back(why);
    return outcome;
}

} // namespace

FolderOutcome InstallIntoFolder(const std::string& packageFolder, const std::string& folder) {
    // Only a run that ends well makes a marker: an earlier run's goes before
    // anything is copied, so a killed run leaves none; a run that fails with
    // the target as it was (put back, or never changed) puts it back.
    const std::string overlap = packageFolder.empty() ? std::string() : OverlapProblem(packageFolder, folder);
    if (!overlap.empty())
        return Failed(overlap + "; nothing was installed");
    // Without its own folder the package would be taken from "SRC/Tavorin"
    // of the working folder, whatever that holds.
    if (packageFolder.empty())
        return Failed("the installer's own folder cannot be told from its path; nothing was installed");
    std::string why;
    const bool hadMarker = platform::LookUpPath(MarkerPath(folder)) == platform::PathState::Present;
    const auto putMarkerBack = [&](FolderOutcome& outcome) {
        std::string failure;
        if (hadMarker && platform::LookUpPath(MarkerPath(folder)) == platform::PathState::Absent &&
            !MakeMarker(folder, failure))
            outcome.said.push_back("the marker " + MarkerPath(folder) + " could not be put back: " + failure);
    };
    if (!RemoveMarker(folder, why)) {
        FolderOutcome outcome = Failed(why + "; nothing was installed");
        putMarkerBack(outcome);
        return outcome;
    }

    FixedAnswerOwner owner(true); // the /p copy asks nothing: it overwrites
    const TargetRecord record = InstallTarget(FolderRequest(packageFolder, folder), owner);

    FolderOutcome outcome;
    if (record.status == TargetStatus::CopyFailed) {
        // Nothing may have made one in between, but a marker must never
        // stand beside a failed copy.
        std::string ignored;
        RemoveMarker(folder, ignored); // it was removed above: this only guards a race
        outcome.code = record.copyResult != 0 ? record.copyResult : kCopyFailed;
        const std::vector<std::string> restore = RestoreLines(record);
        outcome.said.push_back(FailureReason(record) + (restore.empty() ? "" : "; " + restore.front()));
        for (std::size_t line = 1; line < restore.size(); ++line)
            outcome.said.push_back(restore[line]);
        // The folder is as before (put back, or never changed): so is its marker.
        if (record.restore != RestoreState::Failed)
            putMarkerBack(outcome);
        return outcome;
    }
    // The update's failure leaves the files installed and the exit code 0;
    // it is said all the same.
    if (record.status == TargetStatus::DatabaseFailed)
        outcome.said.push_back("warning: the files are installed, but " + FailureReason(record));
    // Whoever can write into the target must not be able to point the
    // marker at another file: it is made anew, never through a link. A
    // marker that cannot be made keeps the copy's exit code, and is said.
    if (!MakeMarker(folder, why)) {
        const std::string error = "the marker " + MarkerPath(folder) + " could not be made: " + why;
        outcome.said.push_back("warning: the files are installed, but " + error);
        std::string protocolFolder = folder;
        platform::AddTrailingSeparator(protocolFolder);
        runlog::Folder(FolderRecord{protocolFolder + kMarkerFolder, error});
    }
    return outcome;
}

FolderOutcome RollBackFolder(const std::string& packageFolder, const std::string& folder) {
    FolderOutcome outcome;
    const RollbackOutcome back = RollBackLastInstall(folder);
    if (back.result == RollbackOutcome::Result::Nothing) {
        outcome.code = kExitNothingToRollBack;
        outcome.said.push_back("nothing to roll back in " + folder +
                               ": no completed install is recorded there");
        return outcome;
    }
    if (back.result == RollbackOutcome::Result::Failed) {
        outcome.code = kCopyFailed;
        outcome.said.push_back("THE ROLLBACK OF " + folder + " COULD NOT BE COMPLETED (" + back.restore.why +
                               "); its journal stays for the next run to complete");
        for (const std::string& path : back.restore.notRestored)
            outcome.said.push_back(path + ": could not be put back as it was before the install");
        return outcome;
    }
    std::string why;
    if (!RemoveMarker(folder, why))
        outcome.said.push_back("warning: the files are rolled back, but " + why);
    if (back.updateDatabase) {
        const DatabaseRecord database = RunDatabaseUpdate(packageFolder, folder);
        runlog::Database(database);
        if (database.state == StepState::Failed)
            outcome.said.push_back(
                "warning: the files are rolled back, but the driver database update failed: " + database.why);
    }
    return outcome;
}
