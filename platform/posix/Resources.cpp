// Strings on POSIX: the tables that the program handed over, in the language
// of the locale variables, converted to the active encoding.
#include "platform/Resources.h"

#include <cstdlib>

#include "CodePage.h"
#include "ResourcesSide.h"
#include "platform/Text.h"

namespace platform {

namespace {

// The first of the variables that is set and not empty decides, as for
// gettext's messages.
const char* MessagesLocale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return value;
    }
    return "";
}

Language& ChosenLanguage() {
    static Language language = Language::English;
    return language;
}

const char* FindText(unsigned language, unsigned id) {
    const ResourceTables& tables = ResourcesInUse();
    for (std::size_t i = 0; i < tables.stringCount; ++i)
        if (tables.strings[i].language == language && tables.strings[i].id == id)
            return tables.strings[i].text;
    return nullptr;
}

} // namespace

namespace side {

void ResourcesHandedOver() {
    const char* locale = MessagesLocale();
    ChosenLanguage() = (locale[0] == 'j' && locale[1] == 'a') ? Language::Japanese : Language::English;
}

} // namespace side

Language UiLanguage() {
    return ChosenLanguage();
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
