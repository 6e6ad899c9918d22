// Characters of the active code page as UTF-8, through the code-page module.
#include "platform/Utf8Text.h"

#include "CodePage.h"
#include "platform/Text.h"

namespace platform {

bool ActiveCharToUtf8(std::string_view character, std::string& utf8) {
    if (character.empty())
        return false;
    if (ActiveCodePage() != 932) {
        if (!codepage::IsValidUtf8(character))
            return false;
        utf8.assign(character);
        return true;
    }
    // The converters put '?' in place of what they cannot convert; the round
    // trip finds that as well as a character that comes back as other bytes.
    static codepage::Converter toUtf8(codepage::kShiftJis, codepage::kUtf8);
    static codepage::Converter fromUtf8(codepage::kUtf8, codepage::kShiftJis);
    std::string converted = toUtf8(character);
    if (fromUtf8(converted) != character)
        return false;
    utf8 = std::move(converted);
    return true;
}

} // namespace platform
