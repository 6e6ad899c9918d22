#include "platform/MessagePump.h"

#include <windows.h>

namespace platform {

void PumpMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

void SetMessagePump(MessagePumpFunction) {}

} // namespace platform
