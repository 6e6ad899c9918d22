// The system's own text for the last error of this thread.
#pragma once

#include <string>

namespace platform {

// Windows: FormatMessageA of GetLastError(); POSIX: strerror of errno. Call
// it right after the failed operation, before anything else can change the
// error. Trailing line ends are removed.
std::string LastErrorText();

// Makes the last error of this thread the failure of a copy whose source is
// not what was checked (Files.h, SetCopySourceCheck), which LastErrorText
// then tells. POSIX: errno EBADMSG; Windows: an error code of the
// application's own range.
void SetSourceNotCheckedError();

} // namespace platform
