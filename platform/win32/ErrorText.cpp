#include "platform/ErrorText.h"

#include <windows.h>

namespace platform {

namespace {

// Bit 29: a code of the application's own, which no system call sets.
constexpr DWORD kSourceNotChecked = 0x20000000u | 0x5151;

} // namespace

void SetSourceNotCheckedError() {
    SetLastError(kSourceNotChecked);
}

std::string LastErrorText() {
    const DWORD code = GetLastError();
    if (code == kSourceNotChecked)
        return "the source's bytes are not the ones that were checked (it was changed, or is not among the "
               "checked files)";
    char buffer[512] = {};
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                                  0, buffer, sizeof buffer, nullptr);
    std::string text(buffer, length);
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    if (text.empty())
        text = "error " + std::to_string(code);
    return text;
}

} // namespace platform
