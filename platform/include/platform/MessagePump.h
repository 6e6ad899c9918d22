// Draining the thread's message queue without waiting.
#pragma once

namespace platform {

// Windows: PeekMessageA(PM_REMOVE) over the whole range, TranslateMessage and
// DispatchMessageA until the queue is empty, then the function installed
// with SetMessagePump, if any. POSIX: runs the pump that the window layer
// installed (SetMessagePump), nothing when none is installed.
void PumpMessages();

// POSIX: the window layer installs the function that drains its queue.
// Windows: a function run after each drain (the test driver acts there
// while long work pumps).
using MessagePumpFunction = void (*)();
void SetMessagePump(MessagePumpFunction pump);

} // namespace platform
