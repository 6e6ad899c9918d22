// Draining the thread's message queue without waiting.
#pragma once

namespace platform {

// Windows: PeekMessageA(PM_REMOVE) over the whole range, TranslateMessage and
// DispatchMessageA until the queue is empty, then the function that the
// window layer installed with SetMessagePump, if any. POSIX: runs the
// function that the window layer installed, nothing when none is.
void PumpMessages();

// The window layer's part of PumpMessages. POSIX: it drains the window
// layer's queue. Windows: it runs after the system's queue is drained (the
// thread's operator acts on input that is already there).
using MessagePumpFunction = void (*)();
void SetMessagePump(MessagePumpFunction pump);

} // namespace platform
