#include "installer/ui/DlgSetup.h"

#include <algorithm>

#include "DlgInit.h"
#include "installer/discovery/TargetSearch.h"
#include "installer/engine/EngineHelpers.h"
#include "installer/engine/PackageTree.h"
#include "installer/log/RunLog.h"
#include "installer/package/PackageSettings.h"
#include "installer/resources/resource.h"
#include "installer/signing/PackageSignature.h"
#include "platform/MessageBox.h"
#include "platform/MessagePump.h"
#include "platform/Resources.h"

namespace {

// The widths that the list's columns 0 and 2 take, with borders.
constexpr int kFixedColumnsWidth = 314;

} // namespace

CDlgSetup::CDlgSetup(std::string exeFolder, window::Window* parent)
    : Dialog(IDD_SETUP, parent), exeFolder(std::move(exeFolder)) {}

CDlgSetup::~CDlgSetup() = default;

void CDlgSetup::SetPackageSignature(const PackageSignature& signature) {
    const bool verified = signature.state == PackageSignature::State::Verified;
    signerText = platform::FormatText(IDS_PACKAGE_SIGNER,
                                      verified ? SignerText(signature) : platform::LoadText(IDS_NOT_SIGNED));
}

void CDlgSetup::DoDataExchange(window::DataExchange& exchange) {
    exchange.Control(IDC_TARGET_LIST, targetListCtrl);
    exchange.Text(IDC_GUIDE, guideText);
    exchange.Control(IDC_PROGRESS, progressBar);
    exchange.Control(platform::kIdOk, installButton);
    exchange.Text(IDC_STATUS, statusText);
    exchange.Control(platform::kIdCancel, closeButton);
    exchange.Text(IDC_EXPLANATION, explanationText);
    exchange.Control(IDC_SUPPORT_LINK, supportLink);
    exchange.Control(IDC_ROW_REASON, reasonLine);
    exchange.Text(IDC_SIGNER, signerText);
}

bool CDlgSetup::OnInitDialog() {
    Dialog::OnInitDialog();

    TargetList found;
    {
        CDlgInit init(exeFolder);
        init.AcquireConfiguration(); // an empty list is how every failure shows
        init.GetTargets(found);
    }

    SetWindowText(platform::LoadText(IDS_WINDOW_TITLE));
    closeButton.SetWindowText(platform::LoadText(IDS_CLOSE));
    PrepareReasonLine();
    PrepareList();

    CPackageSettings settings;
    if (!LocateInstallIni(settings, exeFolder))
        return false; // OnShowWindow ends the dialog before it is seen

    const std::string caption = ReadPackageCaption(settings);
    explanationText.clear();
    SetWindowText(GetWindowText() + " - " + caption);
    explanationText = platform::FormatText(IDS_EXPLANATION_FIRST_LINE, caption);
    ApplyPresentationSettings();

    if (!found.empty()) {
        guideText = platform::LoadText(IDS_GUIDE_SELECT);
        FillTargetList(found);
        // The first row is current, so the list's focus shows from the start.
        const unsigned current = window::kLvisFocused | window::kLvisSelected;
        targetListCtrl.SetItemState(0, current, current);
        OnCheckChanged();
        progressBar.SetRange16(0, 100);
        CountPackageFiles();
    } else {
        installButton.EnableWindow(false);
        MessageBox(platform::LoadText(IDS_NO_TARGET_FOUND), platform::LoadText(IDS_MESSAGE_CAPTION),
                   platform::kMbIconExclamation);
        guideText = platform::LoadText(IDS_NO_TARGET_FOUND);
    }
    if (!installButton.IsWindowEnabled())
        finished = true;

    if (signerText.empty())
        SetPackageSignature(PackageSignature());

    initialized = true;
    UpdateData(false);
    // Texts that wrap to more lines than the template gives them (a long
    // explanation, the guide in Japanese, a larger DPI) get the height they need.
    GrowToText(IDC_EXPLANATION);
    GrowToText(IDC_GUIDE);
    return true;
}

void CDlgSetup::PrepareList() {
    targetListCtrl.SetOwner(this);
    targetListCtrl.SetExtendedStyle(0, targetListCtrl.GetExtendedStyle() | window::kLvsExGridLines |
                                           window::kLvsExCheckBoxes | window::kLvsExFullRowSelect);
    const unsigned mask = window::kLvcfFmt | window::kLvcfWidth | window::kLvcfText | window::kLvcfSubItem;
    const unsigned headings[] = {IDS_COLUMN_SOFTWARE, IDS_COLUMN_DESTINATION, IDS_COLUMN_STATUS};
    for (int column = 0; column < 3; ++column)
        targetListCtrl.InsertFittedColumn(platform::LoadText(headings[column]).c_str(), column, -1, mask,
                                          window::kLvcfmtLeft);
    // A list narrower than the two fixed columns would wrap the 16-bit width
    // to a huge one; it gets a small positive width instead.
    // The fixed widths are pixels at 96 per inch; at a higher DPI they grow
    // with the text, so the three columns still fill the list.
    const int listWidth = targetListCtrl.GetWindowRect().Width();
    const int dpi = targetListCtrl.PixelsPerInch();
    const auto scaled = [dpi](int pixels) { return (pixels * dpi + 48) / 96; };
    targetListCtrl.SetColumnWidth(0, scaled(150));
    targetListCtrl.SetColumnWidth(1,
                                  std::max(listWidth - scaled(kFixedColumnsWidth), kMinimumDestinationWidth));
    targetListCtrl.SetColumnWidth(2, scaled(160));
}

void CDlgSetup::PrepareReasonLine() {
    if (targetListCtrl.ShowsTipBelowRows())
        return; // the template keeps the line hidden
    // The template lays the line over the list's last units: the list ends
    // a quarter of the line's height above it.
    const window::Rect line = reasonLine.GetRectInParent();
    window::Rect list = targetListCtrl.GetRectInParent();
    list.bottom = std::max(list.top + 1, line.top - line.Height() / 4);
    targetListCtrl.MoveTo(list);
    reasonLine.ShowWindow(window::kSwShow);
}

void CDlgSetup::ShowSelectedReason() {
    if (!reasonLine.Exists())
        return;
    std::string reason;
    const int rows = targetListCtrl.GetItemCount();
    for (int row = 0; row < rows; ++row)
        if (targetListCtrl.GetItemState(row, window::kLvisSelected) & window::kLvisSelected) {
            reason = targetListCtrl.GetItemTip(row);
            break;
        }
    if (reasonLine.GetWindowText() != reason)
        reasonLine.SetWindowText(reason);
}

void CDlgSetup::ApplyPresentationSettings() {
    CPackageSettings extend;
    if (!extend.Locate("", exeFolder, "Extend", ".INI")) {
        explanationText += platform::LoadText(IDS_MANUAL_NOT_INSTALLED);
        supportLink.SetLinkUrl(IDS_SUPPORT_URL, false);
        supportLink.SetTipText(IDS_SUPPORT_TOOLTIP);
        return;
    }
    if (extend.IsSupportLinkOn()) {
        std::string text;
        if (extend.ReadSupportUrl(text) > 0)
            supportLink.SetLinkUrl(text, false);
        else
            supportLink.SetLinkUrl(IDS_SUPPORT_URL, false);
        if (extend.ReadSupportTipText(text) > 0)
            supportLink.SetTipText(text);
        else
            supportLink.SetTipText(IDS_SUPPORT_TOOLTIP);
    } else {
        supportLink.ShowWindow(window::kSwHide);
    }
    std::string explanation;
    if (extend.ReadExplanation(explanation) > 0)
        explanationText += explanation;
    else
        explanationText += platform::LoadText(IDS_MANUAL_NOT_INSTALLED);
}

// Works on copies of the records, so the caller's list stays unchanged. The file counts start at 0
// until CountPackageFiles fills them in.
void CDlgSetup::FillTargetList(const TargetList& targets) {
    targetListCtrl.DeleteAllItems();
    rowTable.clear();
    if (targets.empty())
        return;
    rowTable.reserve(targets.size());
    for (std::size_t j = 0; j < targets.size(); ++j) {
        TargetInfo record = targets[j];
        const int row = static_cast<int>(j);
        targetListCtrl.SetCell(row, 0, record.displayName.c_str(), -1, -1);
        targetListCtrl.SetCell(row, 1, record.installFolder.c_str(), -1, -1);
        record.fileCount = 0;
        record.listRow = row;
        rowTable.push_back(record);
    }
    // Row r takes the r-th record that belongs to a row.
    int row = 0;
    for (const TargetInfo& record : rowTable) {
        if (record.excluded)
            continue;
        targetListCtrl.SetCheck(row, record.checked);
        ++row;
    }
}

// The pointer leads into rowTable and is valid only until the table is filled again. Excluded
// records are passed over, and a row without a record gives null.
TargetInfo* CDlgSetup::FindTarget(int row) {
    for (TargetInfo& record : rowTable)
        if (!record.excluded && record.listRow == row)
            return &record;
    return nullptr;
}

// Goes by the record's own flag, not by the check box as it stands now, so a row the user has
// unchecked may be checked again.
bool CDlgSetup::MayCheckRow(int row) {
    const TargetInfo* record = FindTarget(row);
    return record && record->checked;
}

// Stops at the first checked row, as one is enough to enable Install; an empty list disables it.
// The 0 becomes the message's result in OnMessage.
std::intptr_t CDlgSetup::OnCheckChanged() {
    const int rows = targetListCtrl.GetItemCount();
    bool anyChecked = false;
    for (int row = 0; row < rows && !anyChecked; ++row)
        anyChecked = targetListCtrl.GetCheck(row) > 0;
    installButton.EnableWindow(anyChecked);
    return 0;
}

void CDlgSetup::OnShowWindow(bool show, unsigned status) {
    if (show && !initialized)
        OnCancel();
    Dialog::OnShowWindow(show, status);
}

// Cancel goes to OnCloseButton instead of straight to OnCancel, so that a running or unfinished
// install is handled first.
bool CDlgSetup::OnButtonClicked(int id) {
    if (id == platform::kIdOk) {
        OnInstall();
        return true;
    }
    if (id == platform::kIdCancel) {
        OnCloseButton();
        return true;
    }
    return Dialog::OnButtonClicked(id);
}

bool CDlgSetup::OnMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam,
                          std::intptr_t& result) {
    if (message == kCheckChangedMessage) {
        result = OnCheckChanged();
        return true;
    }
    return Dialog::OnMessage(message, wParam, lParam, result);
}

void CDlgSetup::OnCloseButton() {
    if (running) {
        abortRequested = true; // the run stops before its next target
        return;
    }
    if (finished) {
        OnOK();
        return;
    }
    if (runCancelled) {
        OnCancel();
        return;
    }
    const unsigned question = platform::kMbYesNo | platform::kMbIconExclamation | platform::kMbDefButton2;
    const bool yes =
        ShowMessage(platform::LoadText(IDS_ABORT_QUESTION), nullptr, question) == platform::kIdYes;
    runlog::Asked(platform::LoadText(IDS_ABORT_QUESTION), yes);
    if (yes)
        OnCancel();
}

// Any question other than the one about a newer file gets the folder text. No is the default
// button, so a hasty Enter does not overwrite; the answer is logged either way.
bool CDlgSetup::Ask(OwnerQuestion question, const std::string& path) {
    const unsigned textId =
        question == OwnerQuestion::OverwriteNewerFile ? IDS_OVERWRITE_FILE : IDS_OVERWRITE_FOLDER;
    const std::string text = platform::FormatText(textId, path);
    const unsigned type = platform::kMbYesNo | platform::kMbIconQuestion | platform::kMbDefButton2;
    const bool yes = ShowMessage(text, nullptr, type) == platform::kIdYes;
    runlog::Asked(text, yes);
    return yes;
}

void CDlgSetup::DatabaseUpdateStarts(const std::string& displayName) {
    SetStatus(platform::FormatText(IDS_STATUS_UPDATING_DRIVERS, displayName));
}

int CDlgSetup::ShowMessage(const std::string& text, const char* caption, unsigned type) {
    return MessageBox(text, caption ? std::string(caption) : platform::LoadText(IDS_MESSAGE_CAPTION), type);
}

// Pumping messages lets the window repaint and take clicks in the middle of a run. It is how a
// press on Close can reach OnCloseButton and set abortRequested.
void CDlgSetup::StepProgress() {
    SetRunPosition(runPosition + 1);
    UpdateData(false);
    platform::PumpMessages();
}

void CDlgSetup::CountPackageFiles() {
    for (TargetInfo& record : rowTable)
        record.fileCount = ::CountPackageFiles(exeFolder, record.sourceFolder);
}

std::int32_t CDlgSetup::CountFiles(const std::string& folder) const {
    // The leading :: picks the free function; without it the method would call itself without end.
    return ::CountFiles(folder);
}

void CDlgSetup::SetStatus(const std::string& text) {
    statusText = text;
    UpdateData(false);
}

// A negative total counts as 0. The bar's range has 16 bits, so a larger total is capped at 0xFFFF
// and SetRunPosition scales to match.
void CDlgSetup::SetRunRange(std::int32_t total) {
    runTotal = std::max<std::int32_t>(total, 0);
    runPosition = 0;
    progressBar.SetRange16(0, static_cast<unsigned short>(std::min<std::int32_t>(runTotal, 0xFFFF)));
    progressBar.SetPos(0);
}

void CDlgSetup::SetRunPosition(std::int32_t position) {
    runPosition = position;
    std::int64_t shown = position;
    // With a total of 100000, position 50000 shows as 50000 * 65535 / 100000 = 32767. The product,
    // 3276750000, does not fit in 32 bits, hence the 64-bit value. The condition also rules out a
    // division by zero.
    if (runTotal > 0xFFFF)
        shown = shown * 0xFFFF / runTotal;
    progressBar.SetPos(static_cast<int>(shown));
}
