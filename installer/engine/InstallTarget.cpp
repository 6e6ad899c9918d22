#include "installer/engine/InstallTarget.h"

#include "ShareFolder.h"
#include "installer/engine/DriverDatabase.h"
#include "installer/engine/InstallJob.h"
#include "installer/engine/InstallJournal.h"
#include "installer/engine/TargetRules.h"
#include "installer/log/RunLog.h"
#include "platform/CompareFiles.h"
#include "platform/ErrorText.h"
#include "platform/Files.h"
#include "platform/Paths.h"

#include <utility>

namespace {

TargetRecord NewRecord(const InstallRequest& request) {
    TargetRecord record;
    record.displayName = request.displayName;
    record.installFolder = request.installFolder;
    record.sourceFolder = request.sourceFolder;
    return record;
}

std::function<bool(std::string&)>& TargetCommitCheck() {
    static std::function<bool(std::string&)> check;
    return check;
}

// Sets only the reasons; the state of both steps stays as the new record had it.
void Skip(TargetRecord& record, const std::string& why) {
    record.simulator.why = why;
    record.database.why = why;
}

} // namespace

std::string InstallRefusal(const InstallRequest& request) {
    return TargetProblem(request.packageFolder, request.installFolder, request.sourceFolder,
                         request.commandLineFolder);
}

void SetTargetCommitCheck(std::function<bool(std::string& why)> check) {
    TargetCommitCheck() = std::move(check);
}

TargetRecord InstallTarget(const InstallRequest& request, JobOwner& owner) {
    TargetRecord record = NewRecord(request);
    record.failure = InstallRefusal(request);
    if (!record.failure.empty()) {
        record.copyResult = kCopyFailed;
        record.status = TargetStatus::CopyFailed;
        Skip(record, "nothing was copied");
        runlog::Outcome(record);
        return record;
    }

    // Nothing changes in the target before its journal is durable; a journal
    // that an earlier run left is completed first.
    InstallJournal journal;
    if (!journal.Begin(request.installFolder, request.updateDatabase, record.failure)) {
        record.failure += "; nothing was installed";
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
    job.SetJournal(&journal);
    {
        const JournalFirst journalFirst(journal);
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
    std::string why;
    if (record.copyResult == 0 && TargetCommitCheck() && !TargetCommitCheck()(why)) {
        record.copyResult = kCopyFailed;
        record.failure = why;
    }
    if (record.copyResult == 0 && !journal.Commit(why)) {
        record.copyResult = kCopyFailed;
        record.failure = why;
    }

    if (record.copyResult != 0) {
        const RestoreOutcome restored = journal.Restore();
        record.restore = restored.restored ? RestoreState::Restored : RestoreState::Failed;
        record.notRestored = restored.notRestored;
        record.restoreWhy = restored.why;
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

std::vector<std::string> RestoreLines(const TargetRecord& record) {
    std::vector<std::string> lines;
    if (record.restore == RestoreState::Restored) {
        lines.push_back("the copy was restored: the folder is as it was before the install");
    } else if (record.restore == RestoreState::Failed) {
        lines.push_back("THE COPY COULD NOT BE RESTORED (" + record.restoreWhy +
                        "); its journal stays for the next run to complete");
        for (const std::string& path : record.notRestored)
            lines.push_back(path + ": could not be put back as it was before the install");
    }
    return lines;
}

std::string FailureReason(const TargetRecord& record) {
    if (record.status == TargetStatus::Installed)
        return std::string();
    if (!record.failure.empty())
        return record.failure;
    if (record.status == TargetStatus::DatabaseFailed)
        return "the driver database update failed: " + record.database.why;
    const CopyFailure first = FirstCopyFailure(record, false);
    if (first.file)
        return "cannot copy " + first.file->source + " to " + first.file->destination + ": " +
               first.file->error;
    if (first.folder)
        return first.folder->folder + ": " + first.folder->error;
    return "the package copy failed";
}

CopyFailure FirstCopyFailure(const TargetRecord& record, bool share, std::size_t fromFile,
                             std::size_t fromFolder) {
    CopyFailure first;
    for (std::size_t i = fromFile; i < record.files.size() && !first.file; ++i)
        if (record.files[i].result == FileResult::Failed && record.files[i].share == share)
            first.file = &record.files[i];
    if (!first.file && fromFolder < record.folders.size())
        first.folder = &record.folders[fromFolder];
    return first;
}
