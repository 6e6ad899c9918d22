// The active code page on POSIX: the locale's encoding, read once, unless
// one was picked with SetActiveCodePage.
#include "platform/Text.h"

#include <atomic>
#include <cstring>
#include <langinfo.h>
#include <locale.h>
#include <strings.h>

namespace platform {

namespace {

std::atomic<unsigned> selectedCodePage{0};

// Read from the environment's locale without touching the process's global
// locale, which the program never sets.
unsigned CodePageFromLocale() {
    unsigned codePage = 65001;
    locale_t loc = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (loc != static_cast<locale_t>(0)) {
        const char* codeset = nl_langinfo_l(CODESET, loc);
        if (codeset && (strcasecmp(codeset, "SJIS") == 0 || strcasecmp(codeset, "SHIFT_JIS") == 0 ||
                        strcasecmp(codeset, "SHIFT-JIS") == 0 || strcasecmp(codeset, "CP932") == 0 ||
                        strcasecmp(codeset, "WINDOWS-31J") == 0))
            codePage = 932;
        freelocale(loc);
    }
    return codePage;
}

} // namespace

unsigned ActiveCodePage() {
    if (unsigned selected = selectedCodePage.load())
        return selected == 932 ? 932 : 65001;
    static const unsigned fromLocale = CodePageFromLocale();
    return fromLocale;
}

void SetActiveCodePage(unsigned codePage) {
    selectedCodePage.store(codePage);
}

// Shift-JIS (code page 932) lead bytes; UTF-8 has no double-byte characters.
bool IsLeadByte(unsigned char c) {
    return ActiveCodePage() == 932 && IsShiftJisLeadByte(c);
}

} // namespace platform
