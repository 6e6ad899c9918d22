// Draining the thread's message queue without waiting.
#pragma once

namespace platform {

// Windows: PeekMessageA(PM_REMOVE) over the whole range, TranslateMessage and
// DispatchMessageA until the queue is empty. POSIX: runs the pump that the
// window layer installed (SetMessagePump), nothing when none is installed.
void PumpMessages();

// POSIX: the window layer installs the function that drains its queue.
// Ignored on Windows.
using MessagePumpFunction = void (*)();
void SetMessagePump(MessagePumpFunction pump);

} // namespace platform
