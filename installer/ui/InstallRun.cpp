// The install run of the setup dialog: the Install button's handler and the
// loop over the checked rows.
#include "installer/engine/EngineHelpers.h"
#include "installer/engine/InstallJob.h"
#include "installer/engine/ShareFolder.h"
#include "installer/log/RunLog.h"
#include "installer/resources/resource.h"
#include "installer/ui/DlgSetup.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Resources.h"

namespace {

// The result code of a target whose driver-database update failed.
constexpr std::int32_t kDatabaseUpdateFailed = 4;

constexpr int kStatusColumn = 2;

} // namespace

void CDlgSetup::OnInstall() {
    closeButton.SetWindowText(platform::LoadText(IDS_CANCEL));
    installButton.EnableWindow(false);
    targetListCtrl.SetLocked(true);
    RunInstall();
    closeButton.SetWindowText(platform::LoadText(IDS_CLOSE));
    targetListCtrl.SetLocked(false);
    OnCheckChanged();
}

void CDlgSetup::RunInstall() {
    progressBar.SetPos(0);
    SetStatus("");

    const int rowTotal = targetListCtrl.GetItemCount();
    std::int32_t checkedCount = 0;
    std::int32_t weightSum = 0;
    for (int row = 0; row < rowTotal; ++row) {
        targetListCtrl.SetCell(row, kStatusColumn, "", -1, -1);
        if (targetListCtrl.GetCheck(row) > 0) {
            ++checkedCount;
            if (const TargetInfo* record = FindTarget(row))
                weightSum += record->fileCount;
        }
    }

    if (checkedCount == 0) {
        const unsigned question = platform::kMbYesNo | platform::kMbIconQuestion | platform::kMbDefButton2;
        const bool yes =
            ShowMessage(platform::LoadText(IDS_NO_DESTINATION_EXIT), nullptr, question) == platform::kIdYes;
        runlog::Question(IDS_NO_DESTINATION_EXIT, yes);
        if (yes)
            OnCancel();
        return;
    }

    SetRunRange(checkedCount + weightSum);
    running = true;
    abortRequested = false;

    CInstallJob job = CInstallJob::ForDialog(*this, exeFolder);
    job.SetAllowDatabaseFile(false); // the host's tool rebuilds the database instead
    bool error = false;
    finished = false;
    std::int32_t position = 0;
    std::int32_t doneCount = 0;

    int nextRow = 0;
    for (; !abortRequested && nextRow < rowTotal; ++nextRow) {
        if (targetListCtrl.GetCheck(nextRow) <= 0)
            continue;
        TargetInfo* record = FindTarget(nextRow);
        if (!record)
            continue;                      // the list refuses checks on rows without a record
        const TargetInfo target = *record; // handlers run inside the copy
        CShareFolder share(exeFolder);
        job.SetInstallManual(target.installManual);
        const std::int32_t endPosition = position + target.fileCount + 1;
        job.SetTarget(target.installFolder, target.sourceFolder);
        SetStatus(platform::FormatText(IDS_STATUS_INSTALLING, target.displayName));

        int result = 0;
        {
            // The target's copies get their names, durable, before the tool reads them.
            platform::DurableBatch batch;
            result = job.InstallPackage();
            if (!batch.Commit())
                result = kCopyFailed;
        }
        resultCode = result;
        if (result != 0) {
            targetListCtrl.SetCell(nextRow, kStatusColumn, platform::LoadText(IDS_INSTALL_FAILED).c_str(), -1,
                                   -1);
            error = true;
        } else {
            share.SetShareFolder(target.shareFolder);
            share.SetShareSubfolder(target.shareSubfolder);
            share.CopySimulatorData();
            bool updated = true;
            if (target.updateDriverInfo) {
                SetStatus(platform::FormatText(IDS_STATUS_UPDATING_DRIVERS, target.displayName));
                if (!UpdateDriverDatabase(target.installFolder)) {
                    targetListCtrl.SetCell(nextRow, kStatusColumn,
                                           platform::LoadText(IDS_DRIVER_UPDATE_FAILED).c_str(), -1, -1);
                    error = true;
                    resultCode = kDatabaseUpdateFailed;
                    updated = false;
                }
            }
            if (updated)
                targetListCtrl.SetCell(nextRow, kStatusColumn,
                                       platform::LoadText(IDS_INSTALL_COMPLETED).c_str(), -1, -1);
        }

        ++doneCount;
        SetRunPosition(endPosition);
        SetStatus("");
        PumpMessages();
        position = endPosition;
    }

    unsigned summaryId = IDS_SUMMARY_SUCCESS;
    unsigned summaryType = platform::kMbIconInformation;
    const bool aborted = abortRequested && doneCount < checkedCount;
    if (aborted) {
        summaryId = IDS_INSTALL_ABORTED;
        summaryType = platform::kMbIconExclamation;
    } else if (error) {
        summaryId = IDS_SUMMARY_ERROR;
        summaryType = platform::kMbIconError;
    }
    const std::string summary = platform::LoadText(summaryId);
    SetStatus(summary);
    ShowMessage(summary, nullptr, summaryType);
    if (aborted) {
        // The rows whose turn had not come.
        for (int row = nextRow; row < rowTotal; ++row)
            if (targetListCtrl.GetCheck(row) > 0)
                targetListCtrl.SetCell(row, kStatusColumn, summary.c_str(), -1, -1);
    } else if (!error) {
        finished = true;
    }

    running = false;
    SetRunPosition(0);
    SetStatus("");
}
