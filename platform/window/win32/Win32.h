// The Win32 headers for the window layer's Windows side, with the macros
// that would rename the layer's own methods (MessageBox, PostMessage,
// GetWindowText, ...) taken away again. Internal to the window layer.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// commctrl.h needs what windows.h declares first.
#include <commctrl.h>

#undef MessageBox
#undef PostMessage
#undef GetWindowText
#undef SetWindowText
#undef DrawText
#undef CreateWindow

#include <string>
#include <vector>

#include "window/Types.h"

namespace window {
namespace win32 {

inline HWND Hwnd(WindowHandle window) {
    return reinterpret_cast<HWND>(window);
}
inline WindowHandle Handle(HWND window) {
    return reinterpret_cast<WindowHandle>(window);
}

// Registers the common controls once (list view, progress bar, tool tips).
void InitControls();

// The dialogs of this thread that exist, oldest first.
const std::vector<HWND>& LiveDialogs();

// The tip of row `item` of the list view `list` (ListView::SetItemTip), or
// null when it has none.
const std::string* ListItemTip(HWND list, int item);
// A list view's columns, a column's heading, and the text of row `item`'s
// cell in `column` (longer texts are cut at 1,023 bytes, as
// CListCtrl::GetItemText with a fixed buffer).
int ListColumnCount(HWND list);
std::string ListHeading(HWND list, int column);
std::string ListCellText(HWND list, int item, int column);

// What a pointer resting on row `item` of `list` shows: the row's tip, then
// a line "Heading: text" for each cell its column cuts; empty when there is
// neither.
std::string ListPointerTip(HWND list, int item);
// Forgets the tips of `list` (its rows were deleted, or it is destroyed).
void ForgetListTips(HWND list);

} // namespace win32
} // namespace window
