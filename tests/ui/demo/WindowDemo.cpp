// A small demo of the program's dialog controls on the window layer: the
// setup dialog's template with its controls filled
// from the string table, in the user-interface language. Row 3 cannot be
// checked (the list's veto); Install shows a message box; Close ends it.
#include <cstdio>

#include "installer/resources/ProgramResources.h"
#include "installer/resources/resource.h"
#include "installer/ui/LinkText.h"
#include "installer/ui/ListCtrlEx.h"
#include "platform/MessageBox.h"
#include "platform/Resources.h"
#include "window/Button.h"
#include "window/Dialog.h"
#include "window/ProgressBar.h"

namespace {

// Shows the setup dialog with sample data and acts as the owner of its own list. OnInitDialog
// fills the controls that DoDataExchange ties to the members. When the checks change, the list's
// notice arrives in OnMessage, which counts the checks afresh and enables or disables Install.
class DemoDialog : public window::Dialog, public ICheckOwner {
public:
    DemoDialog() : Dialog(IDD_SETUP) {}

    // Rows count from 0, so this refuses the third one, "Simulator".
    bool MayCheckRow(int row) override { return row != 2; }
    window::Window& CheckOwnerWindow() override { return *this; }

protected:
    bool OnInitDialog() override {
        Dialog::OnInitDialog();
        SetWindowText(platform::LoadText(IDS_WINDOW_TITLE) + " - Demo Maker Serial 1.00");
        explanation = platform::FormatText(IDS_EXPLANATION_FIRST_LINE, "Demo Maker Serial 1.00") +
                      platform::LoadText(IDS_MANUAL_NOT_INSTALLED);
        guide = platform::LoadText(IDS_GUIDE_SELECT);
        status = platform::FormatText(IDS_STATUS_INSTALLING, "Editor 3");
        // Set before the styles are read: SetOwner turns on the info tip style, and OR-ing into
        // the current value keeps it.
        list.SetOwner(this);
        list.SetExtendedStyle(0, list.GetExtendedStyle() | window::kLvsExGridLines |
                                     window::kLvsExCheckBoxes | window::kLvsExFullRowSelect);
        list.InsertFittedColumn(platform::LoadText(IDS_COLUMN_SOFTWARE).c_str(), 0, -1, 15,
                                window::kLvcfmtLeft);
        list.InsertFittedColumn(platform::LoadText(IDS_COLUMN_DESTINATION).c_str(), 1, -1, 15,
                                window::kLvcfmtLeft);
        list.InsertFittedColumn(platform::LoadText(IDS_COLUMN_STATUS).c_str(), 2, -1, 15,
                                window::kLvcfmtLeft);
        // These widths replace the ones fitted to the headings. The middle column takes what the
        // others leave: 150 + 160 is 310, and 314 keeps 4 pixels spare, so a list 556 wide gives
        // it 242.
        list.SetColumnWidth(0, 150);
        list.SetColumnWidth(1, list.GetWindowRect().Width() - 314);
        list.SetColumnWidth(2, 160);
        const char* rows[][3] = {{"Editor 3", "C:\\Program Files\\Editor 3\\", ""},
                                 {"Editor 4", "C:\\Program Files\\Editor 4\\", ""},
                                 {"Simulator", "C:\\Program Files\\Simulator\\", ""}};
        for (int r = 0; r < 3; ++r) {
            // Column 0 must come first, since it inserts the row whose destination the next call
            // sets.
            list.SetCell(r, 0, rows[r][0], -1, -1);
            list.SetCell(r, 1, rows[r][1], -1, -1);
        }
        list.SetCheck(0, true);
        list.SetCell(1, 2, platform::LoadText(IDS_INSTALL_COMPLETED).c_str(), -1, -1);
        progress.SetRange16(0, 100);
        progress.SetPos(40);
        link.SetLinkUrl(IDS_SUPPORT_URL, false);
        link.SetTipText(IDS_SUPPORT_TOOLTIP);
        closeButton.SetWindowText(platform::LoadText(IDS_CLOSE));
        // Copies guide, status and explanation to their controls, so it has to follow the
        // assignments above.
        UpdateData(false);
        return true;
    }

    bool OnButtonClicked(int id) override {
        // Install only reports and leaves the dialog open; other buttons, Close among them, go to
        // the base class.
        if (id == platform::kIdOk) {
            MessageBox(platform::LoadText(IDS_SUMMARY_SUCCESS), platform::LoadText(IDS_MESSAGE_CAPTION),
                       platform::kMbIconInformation);
            return true;
        }
        return Dialog::OnButtonClicked(id);
    }

    bool OnMessage(unsigned message, std::uintptr_t, std::intptr_t, std::intptr_t& result) override {
        // False leaves other messages unhandled here.
        if (message != kCheckChangedMessage)
            return false;
        // The state is read from the list, not from the message. With checks 1,0,0 Install is
        // enabled; with 0,0,0, or with no rows, it is disabled.
        bool any = false;
        for (int r = 0; r < list.GetItemCount(); ++r)
            any = any || list.GetCheck(r) == 1;
        installButton.EnableWindow(any);
        result = 0;
        return true;
    }

    // A new control or text needs its line here, or its member has no tie to the template's id.
    void DoDataExchange(window::DataExchange& exchange) override {
        exchange.Control(IDC_TARGET_LIST, list);
        exchange.Text(IDC_GUIDE, guide);
        exchange.Control(IDC_PROGRESS, progress);
        exchange.Control(platform::kIdOk, installButton);
        exchange.Text(IDC_STATUS, status);
        exchange.Control(platform::kIdCancel, closeButton);
        exchange.Text(IDC_EXPLANATION, explanation);
        exchange.Control(IDC_SUPPORT_LINK, link);
    }

private:
    CListCtrlEx list;
    std::string guide;
    window::ProgressBar progress;
    window::Button installButton;
    std::string status;
    window::Button closeButton;
    std::string explanation;
    CLinkText link;
};

} // namespace

int main() {
    // Comes before the dialog, whose template and texts are looked up in these resources.
    quarnel::UseProgramResources();
    DemoDialog dialog;
    std::intptr_t result = dialog.DoModal();
    std::printf("dialog result %d\n", static_cast<int>(result));
    // A negative result counts as failure and exits with 1; every other result, whichever button
    // ended the dialog, exits with 0.
    return result < 0 ? 1 : 0;
}
