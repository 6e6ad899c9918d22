/*
 * Drains the calling thread's message queue without waiting for new messages, then runs the
 * installed callback, if any.
 */
#include "platform/MessagePump.h"

#include <windows.h>

namespace platform {

namespace {
MessagePumpFunction installedPump = nullptr;
}

void PumpMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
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
