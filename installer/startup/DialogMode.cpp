#include "DialogMode.h"

#include "installer/engine/InstallerFolder.h"
#include "installer/resources/resource.h"
#include "installer/startup/QuarnelMain.h"
#include "installer/ui/DlgSetup.h"
#include "platform/MessageBox.h"
#include "platform/Resources.h"

int RunDialogMode() {
    CDlgSetup dialog(InstallerFolder());
    const std::intptr_t result = dialog.DoModal();
    if (result == platform::kIdOk)
        return dialog.GetResultCode();
    if (result == platform::kIdCancel)
        return -1;
    // A dialog that cannot be created (no terminal, no display) is a failure,
    // not a success: the window layer has said why on standard error.
    if (result == -1)
        return kExitRejected;
    return 0;
}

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
