#include "platform/MessagePump.h"

#include <windows.h>

#include <cstring>

namespace platform {

namespace {

MessagePumpFunction installedPump = nullptr;

// Escape pressed in a dialog (class "#32770") while long work drains the
// queue: the dialog's Cancel, as the dialog manager would make it outside
// such work. What Cancel means then is the dialog's to decide.
bool EscapeIsCancel(const MSG& msg) {
    if (msg.message != WM_KEYDOWN || msg.wParam != VK_ESCAPE || !msg.hwnd)
        return false;
    HWND root = GetAncestor(msg.hwnd, GA_ROOT);
    char name[16] = {};
    if (!root || !GetClassNameA(root, name, sizeof name) || std::strcmp(name, "#32770") != 0)
        return false;
    SendMessageA(root, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(root, IDCANCEL)));
    return true;
}

} // namespace

void PumpMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (EscapeIsCancel(msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    if (installedPump)
        installedPump();
}

// Null turns the callback off.
void SetMessagePump(MessagePumpFunction pump) {
    installedPump = pump;
}

} // namespace platform
