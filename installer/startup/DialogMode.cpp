/*
 * Opens the setup dialog through an entry supplied elsewhere, turns the way it ended into an exit
 * code, and shows the message boxes for runs that stop before the dialog.
 */
#include "DialogMode.h"

#include <cstdio>

#include "SignatureGate.h"
#include "installer/engine/InstallerFolder.h"
#include "installer/engine/SetupDialogEntry.h"
#include "installer/resources/resource.h"
#include "installer/startup/QuarnelMain.h"
#include "platform/MessageBox.h"
#include "platform/Resources.h"
#include "window/Dialog.h"

int RunDialogMode() {
    const SetupDialogEntry entry = ProvidedSetupDialog();
    if (!entry) {
        std::fputs("quarnel: this program was built without its setup dialog\n", stderr);
        return kExitRejected;
    }
    // The dialog is handed the run's signature result, so the package check has to come before
    // this call.
    const SetupDialogEnd end = entry(InstallerFolder(), RunSignature().signature);
    switch (end.way) {
    // The result code passes through unchanged; QuarnelMain logs 0 as succeeded, -1 as cancelled
    // and anything else as failed.
    case SetupDialogEnd::Way::Ok:
        return end.resultCode;
    case SetupDialogEnd::Way::Cancelled:
        return -1;
    case SetupDialogEnd::Way::NotShown:
        // A dialog that cannot be created (no terminal, no display) is a
        // failure, not a success: the window layer has said why.
        return kExitRejected;
    case SetupDialogEnd::Way::Other:
        break;
    }
    return 0;
}

// The caller has already written the reason to standard error; the box repeats it for someone who
// started the program without a console.
void ShowSignatureFailure(const std::string& why) {
    window::MessageBox(nullptr, platform::FormatText(IDS_SIGNATURE_FAILS, why),
                       platform::LoadText(IDS_MESSAGE_CAPTION), platform::kMbIconError);
}

void ShowSettingsFailure(const std::string& why) {
    window::MessageBox(nullptr, platform::FormatText(IDS_SETTINGS_UNREADABLE, why),
                       platform::LoadText(IDS_MESSAGE_CAPTION), platform::kMbIconError);
}

void ShowAlreadyRunning() {
    window::MessageBox(nullptr, platform::LoadText(IDS_ALREADY_RUNNING),
                       platform::LoadText(IDS_MESSAGE_CAPTION), platform::kMbIconError);
}
