// The resource tables of the POSIX side, generated at build time from
// installer/resources/Quarnel.rc (the same file windres compiles for
// Windows), so both sides show the same texts and layouts.
//
// All texts are UTF-8 as written in the .rc file, with its escapes resolved.
// Styles are the bits windres puts into the Windows templates, including the
// implicit WS_CHILD | WS_VISIBLE of every control and the defaults of the
// LTEXT, RTEXT, PUSHBUTTON... statements; window/Types.h names them.
//
// The tables exist on the POSIX side only (Windows programs link the compiled
// script), hence this header's place outside the portable include folder.
#pragma once

#include <cstddef>

namespace platform {
namespace resources {

// A LANGUAGE block of the .rc file: 1033 (English) or 1041 (Japanese).
constexpr unsigned kEnglish = 1033;
constexpr unsigned kJapanese = 1041;

struct StringEntry {
    unsigned language;
    unsigned id;
    const char* text;
};

struct ControlTemplate {
    unsigned id;           // control id (-1 as unsigned for IDC_STATIC)
    const char* className; // "Static", "Button", "SysListView32", "msctls_progress32"
    const char* text;      // template text, "" when none
    int x, y, cx, cy;      // dialog units
    unsigned long style;   // window style bits, as windres would compute them
    unsigned long exStyle;
};

struct DialogTemplate {
    unsigned language;
    unsigned id;
    const char* title;
    int x, y, cx, cy; // dialog units
    unsigned long style;
    unsigned long exStyle;
    const char* fontName; // "" without a FONT statement
    int fontPoints;
    int fontWeight;
    const ControlTemplate* controls;
    std::size_t controlCount;
};

extern const StringEntry kStrings[];
extern const std::size_t kStringCount;
extern const DialogTemplate kDialogs[];
extern const std::size_t kDialogCount;

} // namespace resources
} // namespace platform
