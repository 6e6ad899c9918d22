// A program's resources as tables: its texts and dialog templates, written by
// rcgen (platform/rcgen) from the program's resource script, the same file
// windres compiles for Windows, so both sides show the same texts and layouts.
// The program hands them to the platform at start-up (platform/Resources.h).
//
// All texts are UTF-8 as written in the script, with its escapes resolved.
// Styles are the bits windres puts into the Windows templates, including the
// implicit WS_CHILD | WS_VISIBLE of every control and the defaults of the
// LTEXT, RTEXT, PUSHBUTTON... statements; window/Types.h names them.
#pragma once

#include <cstddef>

namespace platform {
namespace resources {

// A LANGUAGE block of the script: 1033 (English) or 1041 (Japanese).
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

} // namespace resources

// The whole of a program's tables.
struct ResourceTables {
    const resources::StringEntry* strings = nullptr;
    std::size_t stringCount = 0;
    const resources::DialogTemplate* dialogs = nullptr;
    std::size_t dialogCount = 0;
};

} // namespace platform
