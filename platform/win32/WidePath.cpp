/*
 * Converts text between narrow strings and UTF-16, with a separate function for active-code-page
 * input and for UTF-8 input.
 */
#include "WidePath.h"

#include <windows.h>

#include "platform/Utf8.h"

namespace platform {

std::wstring WideFromActive(const std::string& text) {
    if (text.empty())
        return {};
    // The first call only measures. The size is passed explicitly, so no terminating null is
    // counted, and a failed conversion ends as an empty string.
    const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0)
        MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &wide[0], length);
    return wide;
}

std::wstring WidePathFromUtf8(const std::string& relative) {
    std::wstring wide;
    for (std::size_t offset = 0; offset < relative.size();) {
        std::u16string units;
        AppendUtf16(units, NextUtf8(relative, offset));
        // A character above U+FFFF gives two units, neither of which can equal '/', so only real
        // separators change: "a/b" becomes "a\b".
        for (char16_t unit : units)
            wide += unit == u'/' ? L'\\' : static_cast<wchar_t>(unit);
    }
    return wide;
}

std::string Utf8FromWide(const std::wstring& text) {
    return Utf16ToUtf8(std::u16string(text.begin(), text.end()));
}

} // namespace platform
