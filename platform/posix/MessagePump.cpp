/*
 * Holds one process-wide callback that PumpMessages runs; pumping does nothing while none is
 * installed.
 */
#include "platform/MessagePump.h"

namespace platform {

namespace {
MessagePumpFunction installedPump = nullptr;
}

void PumpMessages() {
    if (installedPump)
        installedPump();
}

void SetMessagePump(MessagePumpFunction pump) {
    installedPump = pump;
}

} // namespace platform
