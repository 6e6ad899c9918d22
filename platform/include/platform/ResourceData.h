// The resource tables of the POSIX side, generated at build time from
// installer/resources/Quarnel.rc (the same file windres compiles for
// Windows), so both sides show the same texts and layouts.
//
// All texts are UTF-8 as written in the .rc file, with its escapes resolved.
// Styles are the bits windres puts into the Windows templates, including the
// implicit WS_CHILD | WS_VISIBLE of every control and the defaults of the
// LTEXT, RTEXT, PUSHBUTTON... statements.
#pragma once

#include <cstddef>

namespace platform {
namespace resources {

// A LANGUAGE block of the .rc file: 1033 (English) or 1041 (Japanese).
constexpr unsigned kEnglish = 1033;
constexpr unsigned kJapanese = 1041;

// The style bits that the templates use, with their Win32 values.
namespace style {
constexpr unsigned long kWsPopup = 0x80000000UL;
constexpr unsigned long kWsChild = 0x40000000UL;
constexpr unsigned long kWsVisible = 0x10000000UL;
constexpr unsigned long kWsDisabled = 0x08000000UL;
constexpr unsigned long kWsCaption = 0x00C00000UL;
constexpr unsigned long kWsBorder = 0x00800000UL;
constexpr unsigned long kWsSysMenu = 0x00080000UL;
constexpr unsigned long kWsGroup = 0x00020000UL;
constexpr unsigned long kWsTabStop = 0x00010000UL;
constexpr unsigned long kDsSetFont = 0x0040UL;
constexpr unsigned long kDsModalFrame = 0x0080UL;
constexpr unsigned long kDsFixedSys = 0x0008UL;
constexpr unsigned long kDsCenter = 0x0800UL;
constexpr unsigned long kSsLeft = 0x0000UL;
constexpr unsigned long kSsCenter = 0x0001UL;
constexpr unsigned long kSsRight = 0x0002UL;
constexpr unsigned long kSsTypeMask = 0x001FUL; // SS_LEFT, SS_CENTER, SS_RIGHT... are values, not bits
constexpr unsigned long kSsNotify = 0x0100UL;
constexpr unsigned long kBsPushButton = 0x0000UL;
constexpr unsigned long kBsDefPushButton = 0x0001UL;
constexpr unsigned long kBsTypeMask = 0x000FUL;
constexpr unsigned long kLvsReport = 0x0001UL;
constexpr unsigned long kLvsSingleSel = 0x0004UL;
constexpr unsigned long kLvsAlignLeft = 0x0800UL;
} // namespace style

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
