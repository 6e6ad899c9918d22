// Strings on POSIX: the tables that rcgen made from Quarnel.rc, in the
// language of the locale variables, converted to the active encoding.
#include "platform/Resources.h"

#include <cerrno>
#include <cstdlib>
#include <iconv.h>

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

// UTF-8 to Shift-JIS (Windows code page 932). Every text of the table is
// representable; should one not be, the text is empty rather than cut short.
std::string ToCodePage932(const std::string& utf8) {
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::string();
    std::string out(utf8.size() * 2 + 4, '\0');
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    char* outPtr = &out[0];
    std::size_t outLeft = out.size();
    std::size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (result == static_cast<std::size_t>(-1))
        return std::string();
    out.resize(out.size() - outLeft);
    return out;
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
        return ToCodePage932(text);
    return text;
}

} // namespace platform
