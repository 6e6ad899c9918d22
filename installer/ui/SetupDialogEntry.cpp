// The setup dialog's entry for start-up (engine/SetupDialogEntry.h),
// provided when the program starts.
#include "installer/engine/SetupDialogEntry.h"

#include "installer/ui/DlgSetup.h"
#include "platform/MessageBox.h"

namespace {

SetupDialogEnd ShowSetupDialog(const std::string& packageFolder, const PackageSignature& signature) {
    CDlgSetup dialog(packageFolder);
    dialog.SetPackageSignature(signature);
    const std::intptr_t result = dialog.DoModal();
    // A result that matches no branch below leaves the defaults of SetupDialogEnd in place.
    SetupDialogEnd end;
    if (result == platform::kIdOk) {
        end.way = SetupDialogEnd::Way::Ok;
        // Read while the dialog still exists; the other ends keep the default code.
        end.resultCode = dialog.GetResultCode();
    } else if (result == platform::kIdCancel) {
        end.way = SetupDialogEnd::Way::Cancelled;
    } else if (result == -1) {
        end.way = SetupDialogEnd::Way::NotShown;
    }
    return end;
}

// Static initialisation runs this call, which hands over the function without start-up code having
// to name the dialog.
const bool provided = ProvideSetupDialog(&ShowSetupDialog);

} // namespace
