#include "installer/engine/InstallTarget.h"

#include "ShareFolder.h"
#include "installer/engine/DriverDatabase.h"
#include "installer/engine/InstallJob.h"
#include "installer/log/RunLog.h"
#include "platform/CompareFiles.h"
#include "platform/ErrorText.h"
#include "platform/Files.h"
#include "platform/Paths.h"

namespace {

TargetRecord NewRecord(const InstallRequest& request) {
    TargetRecord record;
    record.displayName = request.displayName;
    record.installFolder = request.installFolder;
    record.sourceFolder = request.sourceFolder;
    return record;
}

// Whether `folder` exists as a folder that can be listed; `why` says what
// stands in the way when it does not. `what` names the folder for the text.
bool UsableFolder(const std::string& folder, const char* what, std::string& why) {
    std::string path = folder;
    platform::AddTrailingSeparator(path);
    platform::FolderListing listing;
    if (listing.Open(path))
        return true;
    if (listing.Failed()) {
        why = std::string("the ") + what + " " + folder + " cannot be listed: " + platform::LastErrorText();
        return false;
    }
    const platform::PathState state = platform::LookUpPath(folder);
    why = std::string("the ") + what + " " + folder +
          (state == platform::PathState::Present ? " is not a folder" : " does not exist");
    return false;
}

// Why the target cannot be installed at all, or empty when it can.
std::string Refusal(const InstallRequest& request, const std::string& sourceRoot) {
    if (request.installFolder.empty())
        return "the installed copy names no install folder";
    if (request.sourceFolder.empty())
        return "no source folder of the package holds this version";
    std::string why;
    if (!UsableFolder(sourceRoot, "source folder", why) ||
        !UsableFolder(request.installFolder, "install folder", why))
        return why;
    return std::string();
}

void Skip(TargetRecord& record, const std::string& why) {
    record.simulator.why = why;
    record.database.why = why;
}

} // namespace

std::string InstallRefusal(const InstallRequest& request) {
    return Refusal(request, request.packageFolder + request.sourceFolder);
}

TargetRecord InstallTarget(const InstallRequest& request, JobOwner& owner) {
    TargetRecord record = NewRecord(request);
    const std::string sourceRoot = request.packageFolder + request.sourceFolder;

    record.failure = Refusal(request, sourceRoot);
    if (!record.failure.empty()) {
        record.copyResult = kCopyFailed;
        record.status = TargetStatus::CopyFailed;
        Skip(record, "nothing was copied");
        runlog::Outcome(record);
        return record;
    }

    // The target's copy starts here ...
    CInstallJob job =
        request.rules == InstallRequest::Rules::Package
            ? CInstallJob::ForDialog(owner, request.packageFolder)
            : CInstallJob::ForFolder(request.packageFolder, request.installFolder, request.allowDatabaseFile);
    job.SetRecord(&record);
    job.SetAllowDatabaseFile(request.allowDatabaseFile);
    job.SetInstallManual(request.installManual);
    job.SetTarget(request.installFolder, request.sourceFolder);
    {
        // The copied files get their names, durable, together at the end of
        // the copy: before the simulator copy and the rebuild tool read them.
        platform::DurableBatch batch;
        record.copyResult =
            request.rules == InstallRequest::Rules::Package ? job.InstallPackage() : job.CopyAll();
        if (!batch.Commit() && record.copyResult == 0) {
            record.copyResult = kCopyFailed;
            record.failure = "the copied files could not be made durable: " + platform::LastErrorText();
        }
    }
    // ... and ends here.

    if (record.copyResult != 0) {
        record.status = TargetStatus::CopyFailed;
        Skip(record, "the package copy failed");
        runlog::Outcome(record);
        return record;
    }

    if (request.copySimulator) {
        CShareFolder share(request.packageFolder);
        share.SetShareFolder(request.shareFolder);
        share.SetShareSubfolder(request.shareSubfolder);
        share.CopySimulatorData(record);
    } else {
        record.simulator.why = "not asked for";
    }

    if (request.updateDatabase) {
        owner.DatabaseUpdateStarts(request.displayName);
        record.database = RunDatabaseUpdate(request.packageFolder, request.installFolder);
        runlog::Database(record.database);
        if (record.database.state == StepState::Failed)
            record.status = TargetStatus::DatabaseFailed;
    } else {
        record.database.why = "not asked for";
    }
    runlog::Outcome(record);
    return record;
}

TargetRecord SkipTarget(const InstallRequest& request, const std::string& why) {
    TargetRecord record = NewRecord(request);
    record.checked = false;
    Skip(record, why);
    runlog::Outcome(record);
    return record;
}

std::string FailureReason(const TargetRecord& record) {
    if (record.status == TargetStatus::Installed)
        return std::string();
    if (!record.failure.empty())
        return record.failure;
    if (record.status == TargetStatus::DatabaseFailed)
        return "the driver database update failed: " + record.database.why;
    for (const FileRecord& file : record.files)
        if (file.result == FileResult::Failed && !file.share)
            return "cannot copy " + file.source + " to " + file.destination + ": " + file.error;
    for (const FolderRecord& folder : record.folders)
        return folder.folder + ": " + folder.error;
    return "the package copy failed";
}
