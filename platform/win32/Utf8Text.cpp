// Characters of the active code page as UTF-8: MultiByteToWideChar and back.
#include "platform/Utf8Text.h"

#include <windows.h>

#include "platform/Text.h"

namespace platform {

bool ActiveCharToUtf8(std::string_view character, std::string& utf8) {
    if (character.empty() || character.size() > 4)
        return false;
    const UINT codePage = ActiveCodePage();
    const int size = static_cast<int>(character.size());
    wchar_t wide[4];
    const int units = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, character.data(), size, wide, 4);
    if (units <= 0)
        return false;
    // Back to the code page without best-fit mappings: only a character that
    // gives the same bytes again names them.
    char back[8];
    BOOL lossy = FALSE;
    const DWORD flags = codePage == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const int backSize = WideCharToMultiByte(codePage, flags, wide, units, back, sizeof back, nullptr,
                                             codePage == CP_UTF8 ? nullptr : &lossy);
    if (backSize != size || lossy || std::string_view(back, backSize) != character)
        return false;
    char out[16];
    const int outSize = WideCharToMultiByte(CP_UTF8, 0, wide, units, out, sizeof out, nullptr, nullptr);
    if (outSize <= 0)
        return false;
    utf8.assign(out, outSize);
    return true;
}

} // namespace platform
