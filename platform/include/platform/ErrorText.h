// The system's own text for the last error of this thread.
#pragma once

#include <string>

namespace platform {

// Windows: FormatMessageA of GetLastError(); POSIX: strerror of errno. Call
// it right after the failed operation, before anything else can change the
// error. Trailing line ends are removed.
std::string LastErrorText();

} // namespace platform
