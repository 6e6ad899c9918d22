#include "DlgInit.h"

#include "installer/discovery/TargetSearch.h"
#include "installer/log/RunLog.h"
#include "installer/resources/resource.h"
#include "platform/Resources.h"

CDlgInit::CDlgInit(std::string exeFolder, window::Window* parent)
    : Dialog(IDD_INIT, parent), exeFolder(std::move(exeFolder)) {}

bool CDlgInit::AcquireConfiguration() {
    ISearchObserver* observer = runlog::IsOn() ? &searchLogger : nullptr;
    bool acquired = AcquireTargets(exeFolder, targets, *this, observer);
    DestroyWindow();
    return acquired;
}

void CDlgInit::GetTargets(TargetList& out) const {
    out.insert(out.end(), targets.begin(), targets.end());
}

void CDlgInit::DoDataExchange(window::DataExchange& exchange) {
    exchange.Control(IDC_INIT_PROGRESS, progressBar);
    exchange.Text(IDC_INIT_STATUS, statusText);
}

bool CDlgInit::Begin(const std::string& packageCaption) {
    // The title and the text below need a window, so a failed Create ends here.
    if (!Create())
        return false;
    ShowWindow(window::kSwShow);
    SetWindowText(platform::LoadText(IDS_WINDOW_TITLE) + " - " + packageCaption);
    statusText = platform::LoadText(IDS_ACQUIRING_CONFIGURATION);
    // Carries statusText from the member into the control.
    UpdateData(false);
    return true;
}

void CDlgInit::SetRange(int lower, int upper) {
    progressBar.SetRange32(lower, upper);
}
void CDlgInit::SetPos(int pos) {
    progressBar.SetPos(pos);
}
int CDlgInit::GetPos() const {
    return progressBar.GetPos();
}
