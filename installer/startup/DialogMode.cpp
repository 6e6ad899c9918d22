#include "installer/startup/DialogMode.h"

#include <cstdio>

#include "installer/resources/resource.h"
#include "platform/Resources.h"

// The setup dialog does not exist yet: the run ends as one whose dialog
// cannot be created.
int RunDialogMode() {
    std::fputs("quarnel: the setup dialog is not available in this build\n", stderr);
    return 0;
}

// Until message boxes exist the text goes to standard error.
void ShowAlreadyRunning() {
    const std::string caption = platform::LoadText(IDS_MESSAGE_CAPTION);
    const std::string text = platform::LoadText(IDS_ALREADY_RUNNING);
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}
