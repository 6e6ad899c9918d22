// Types and constants of the window layer, with the values of the Windows API
// so that both sides, and the code above them, mean the same messages, styles
// and flags.
#pragma once

#include <cstdint>

namespace window {

// A window of the side that runs: an HWND on Windows, a window of the
// in-memory window system in the terminal. Opaque above the window layer.
struct NativeWindow;
using WindowHandle = NativeWindow*;

struct Point {
    int x = 0;
    int y = 0;
};

struct Size {
    int cx = 0;
    int cy = 0;
};

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    // PtInRect: left and top edges inside, right and bottom edges outside.
    bool Contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
};

// Messages.
constexpr unsigned kWmShowWindow = 0x0018;
constexpr unsigned kWmKeyDown = 0x0100;
constexpr unsigned kWmInitDialog = 0x0110;
constexpr unsigned kWmCommand = 0x0111;
constexpr unsigned kWmMouseMove = 0x0200;
constexpr unsigned kWmLButtonDown = 0x0201;
constexpr unsigned kWmLButtonUp = 0x0202;
constexpr unsigned kWmUser = 0x0400;

// Notification codes.
constexpr int kBnClicked = 0;
constexpr int kStnClicked = 0;
constexpr int kLvnItemChanged = -101;

// Window, dialog and control styles: the one list of them, for the window
// layer and for the resource generator, which computes the styles of the
// POSIX side's dialog templates from the same names.
constexpr unsigned long kWsPopup = 0x80000000;
constexpr unsigned long kWsChild = 0x40000000;
constexpr unsigned long kWsVisible = 0x10000000;
constexpr unsigned long kWsDisabled = 0x08000000;
constexpr unsigned long kWsCaption = 0x00C00000;
constexpr unsigned long kWsBorder = 0x00800000;
constexpr unsigned long kWsSysMenu = 0x00080000;
constexpr unsigned long kWsThickFrame = 0x00040000; // a sizing border: the dialog can be enlarged
constexpr unsigned long kWsGroup = 0x00020000;
constexpr unsigned long kWsTabStop = 0x00010000;
constexpr unsigned long kDsFixedSys = 0x0008;
constexpr unsigned long kDsSetFont = 0x0040;
constexpr unsigned long kDsModalFrame = 0x0080;
constexpr unsigned long kDsCenter = 0x0800;
constexpr unsigned long kSsLeft = 0x0;
constexpr unsigned long kSsCenter = 0x1;
constexpr unsigned long kSsRight = 0x2;
constexpr unsigned long kSsTypeMask = 0x1F; // SS_LEFT, SS_CENTER, SS_RIGHT... are values, not bits
constexpr unsigned long kSsNoPrefix = 0x80; // an ampersand is shown, not an accelerator mark
constexpr unsigned long kSsNotify = 0x100;
constexpr unsigned long kSsCenterImage = 0x200;
constexpr unsigned long kSsEndEllipsis = 0x4000; // a cut last line ends with "..."
constexpr unsigned long kBsPushButton = 0x0;
constexpr unsigned long kBsDefPushButton = 0x1;
constexpr unsigned long kBsTypeMask = 0xF;
constexpr unsigned long kLvsReport = 0x0001;
constexpr unsigned long kLvsSingleSel = 0x0004;
constexpr unsigned long kLvsAlignLeft = 0x0800;

// ShowWindow codes.
constexpr int kSwHide = 0;
constexpr int kSwShow = 5;

// List view: extended styles, item state, column and item masks.
constexpr unsigned kLvsExGridLines = 0x1;
constexpr unsigned kLvsExCheckBoxes = 0x4;
constexpr unsigned kLvsExFullRowSelect = 0x20;
constexpr unsigned kLvsExInfoTip = 0x400;
constexpr unsigned kLvisFocused = 0x1;
constexpr unsigned kLvisSelected = 0x2;
constexpr unsigned kLvisStateImageMask = 0xF000;
constexpr unsigned kLvcfFmt = 0x1;
constexpr unsigned kLvcfWidth = 0x2;
constexpr unsigned kLvcfText = 0x4;
constexpr unsigned kLvcfSubItem = 0x8;
constexpr int kLvcfmtLeft = 0;
constexpr unsigned kLvifText = 0x1;
constexpr unsigned kLvifImage = 0x2;
constexpr unsigned kLvifState = 0x8;

// A colour as COLORREF holds it: 0x00BBGGRR.
constexpr unsigned long Rgb(unsigned r, unsigned g, unsigned b) {
    return static_cast<unsigned long>(r | (g << 8) | (b << 16));
}

// A message as a modal loop hands it to PreTranslateMessage. `native` is the
// side's own record of it (a MSG on Windows), for relaying to a tool tip.
struct Message {
    WindowHandle window = nullptr;
    unsigned id = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
    Point point; // cursor position in the window's client area, for mouse messages
    const void* native = nullptr;
};

// LVN_ITEMCHANGED, as NMLISTVIEW carries it.
struct ItemChange {
    int item = -1;
    int subItem = 0;
    unsigned newState = 0;
    unsigned oldState = 0;
    unsigned changed = 0; // LVIF_* bits
};

// What a static control asks of its parent before it paints (WM_CTLCOLORSTATIC),
// filled in by the control's reflected handler.
struct ControlColours {
    unsigned long textColour = 0;
    bool transparent = false; // background mode TRANSPARENT and the NULL_BRUSH
};

} // namespace window
