// Strings on POSIX: the tables that rcgen made from Quarnel.rc, in the
// language of the locale variables, converted to the active encoding.
#include "platform/Resources.h"

#include <cstdlib>

#include "CodePage.h"
#include "platform/ResourceData.h"
#include "platform/Text.h"

namespace platform {

namespace {

// The first of the variables that is set and not empty decides, as for
// gettext's messages; read anew at every call, since the tests change them.
const char* MessagesLocale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return value;
    }
    return "";
}

const char* FindText(unsigned language, unsigned id) {
    for (std::size_t i = 0; i < resources::kStringCount; ++i)
        if (resources::kStrings[i].language == language && resources::kStrings[i].id == id)
            return resources::kStrings[i].text;
    return nullptr;
}

} // namespace

Language UiLanguage() {
    const char* locale = MessagesLocale();
    return (locale[0] == 'j' && locale[1] == 'a') ? Language::Japanese : Language::English;
}

std::string LoadText(unsigned id) {
    unsigned language = UiLanguage() == Language::Japanese ? resources::kJapanese : resources::kEnglish;
    const char* text = FindText(language, id);
    if (!text)
        return std::string();
    if (ActiveCodePage() == 932)
        return codepage::Convert(text, codepage::kUtf8, codepage::kShiftJis);
    return text;
}

} // namespace platform
