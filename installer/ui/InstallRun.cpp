// The install run of the setup dialog: the Install button's handler and the
// loop over the checked rows.
#include "installer/engine/InstallOperation.h"
#include "installer/engine/InstallTarget.h"
#include "installer/engine/TargetRules.h"
#include "installer/log/RunLog.h"
#include "installer/resources/resource.h"
#include "installer/ui/DlgSetup.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/MessagePump.h"
#include "platform/Resources.h"

namespace {

// The Status column; SetCell with a column other than 0 changes an existing row and inserts none.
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
    // Install had the focus and was disabled during the run: the focus goes
    // back to the list, where it shows.
    targetListCtrl.SetFocus();
}

void CDlgSetup::RunInstall() {
    progressBar.SetPos(0);
    SetStatus("");

    const int rowTotal = targetListCtrl.GetItemCount();
    std::int32_t checkedCount = 0;
    std::int32_t weightSum = 0;
    for (int row = 0; row < rowTotal; ++row) {
        targetListCtrl.SetCell(row, kStatusColumn, "", -1, -1);
        targetListCtrl.SetItemTip(row, "");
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
        runlog::Asked(platform::LoadText(IDS_NO_DESTINATION_EXIT), yes);
        if (yes)
            OnCancel();
        return;
    }

    SetRunRange(checkedCount + weightSum);
    running = true;
    abortRequested = false;

    bool error = false;
    finished = false;
    runCancelled = false;
    std::int32_t runResult = 0; // a failed copy (3) outweighs a failed database update (4)
    int keptRows = 0;           // installed rows that kept newer files or folders
    std::int32_t position = 0;
    std::int32_t doneCount = 0;

    // The install folders of the rows installed so far: a row whose folder an
    // earlier row had is not installed again.
    std::vector<std::string> folders;
    std::vector<std::string> names;
    int nextRow = 0;
    for (; !abortRequested && nextRow < rowTotal; ++nextRow) {
        TargetInfo* record = FindTarget(nextRow);
        if (!record)
            continue;                      // the list refuses checks on rows without a record
        const TargetInfo target = *record; // handlers run inside the copy
        if (targetListCtrl.GetCheck(nextRow) <= 0) {
            SkipTarget(RowRequest(exeFolder, target), "the row is not checked");
            continue;
        }
        const std::int32_t endPosition = position + target.fileCount + 1;
        folders.push_back(target.installFolder);
        names.push_back(target.displayName);
        const int earlier = EarlierSameFolder(folders, folders.size() - 1);
        if (earlier >= 0) {
            SkipTarget(RowRequest(exeFolder, target),
                       SameFolderReason(names[static_cast<std::size_t>(earlier)]));
            targetListCtrl.SetCell(nextRow, kStatusColumn, platform::LoadText(IDS_STATUS_SAME_FOLDER).c_str(),
                                   -1, -1);
        } else {
            SetStatus(platform::FormatText(IDS_STATUS_INSTALLING, target.displayName));
            const TargetRecord outcome = InstallTarget(RowRequest(exeFolder, target), *this);
            if (outcome.status != TargetStatus::Installed) {
                error = true;
                if (outcome.status == TargetStatus::CopyFailed || runResult == 0)
                    runResult = outcome.ResultCode();
            }
            if (outcome.status == TargetStatus::Installed &&
                (outcome.KeptFiles() > 0 || outcome.KeptFolders() > 0))
                ++keptRows;
            targetListCtrl.SetCell(nextRow, kStatusColumn, RowStatus(outcome).c_str(), -1, -1);
            targetListCtrl.SetItemTip(nextRow, RowReason(outcome));
            ShowSelectedReason();
        }

        ++doneCount;
        SetRunPosition(endPosition);
        SetStatus("");
        platform::PumpMessages();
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
    // Kept files are the user's choice, so the run still succeeded; the
    // summary says how many copies did not get everything.
    const bool kept = !aborted && !error && keptRows > 0;
    if (kept)
        summaryType = platform::kMbIconExclamation;
    const std::string summary = kept ? platform::FormatText(IDS_SUMMARY_KEPT, std::to_string(keptRows))
                                     : platform::LoadText(summaryId);
    // The box names the run log, where every file's decision is.
    const std::string box =
        runlog::IsOn() ? summary + "\n" + platform::FormatText(IDS_SUMMARY_LOG, runlog::Path()) : summary;
    SetStatus(summary);
    ShowMessage(box, nullptr, summaryType);
    // The rows whose turn had not come: the unchecked ones are logged as
    // such, the checked ones as not installed.
    for (int row = nextRow; row < rowTotal; ++row) {
        const bool checked = targetListCtrl.GetCheck(row) > 0;
        if (checked && aborted)
            targetListCtrl.SetCell(row, kStatusColumn, summary.c_str(), -1, -1);
        if (const TargetInfo* record = FindTarget(row)) {
            const InstallRequest request = RowRequest(exeFolder, *record);
            if (checked) {
                TargetRecord notRun;
                notRun.displayName = request.displayName;
                notRun.installFolder = request.installFolder;
                notRun.sourceFolder = request.sourceFolder;
                notRun.failure = "the run was cancelled before this target's turn";
                notRun.status = TargetStatus::CopyFailed;
                notRun.copyResult = 0;
                runlog::Outcome(notRun);
            } else {
                SkipTarget(request, "the row is not checked");
            }
        }
    }
    // A run that has ended is over for Close as well: it ends the dialog
    // without a question, with the run's result, or as the cancel the user
    // asked for during the run.
    resultCode = runResult;
    finished = !aborted;
    runCancelled = aborted;

    running = false;
    SetRunPosition(0);
    SetStatus("");
}
