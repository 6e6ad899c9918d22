/*
 * Converts between UTF-8 or code points and the active encoding; unless code page 932 is active,
 * Utf8ToActive returns its bytes unchecked.
 */
#include "platform/ActiveText.h"

#include "CodePage.h"
#include "platform/Text.h"

namespace platform {

std::string Utf8ToActive(std::string_view utf8) {
    if (ActiveCodePage() != 932)
        return std::string(utf8);
    return codepage::Convert(utf8, codepage::kUtf8, codepage::ActiveEncoding());
}

std::u32string ActiveToCodePoints(std::string_view text) {
    return codepage::ActiveToCodePoints(text);
}

} // namespace platform
