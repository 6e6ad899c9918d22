/*
 * Turns the calling thread's last Win32 error into text without trailing line breaks or spaces.
 */
#include "platform/ErrorText.h"

#include <windows.h>

namespace platform {

std::string LastErrorText() {
    // Read first, before another call can change it.
    const DWORD code = GetLastError();
    char buffer[512] = {};
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                                  0, buffer, sizeof buffer, nullptr);
    std::string text(buffer, length);
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    // Code 5 without a system message gives "error 5".
    if (text.empty())
        text = "error " + std::to_string(code);
    return text;
}

} // namespace platform
