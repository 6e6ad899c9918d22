// What each side of the window layer provides for the portable classes:
// handle-level window operations (win32/ over the Win32 API, terminal/ over
// the in-memory window system). Internal to the window layer.
#pragma once

#include <cstdint>
#include <string>

#include "window/Dialog.h"
#include "window/Types.h"

namespace window {

class Window;
class Dialog;

namespace native {

bool IsWindow(WindowHandle window);
WindowHandle GetParent(WindowHandle window);
WindowHandle GetDlgItem(WindowHandle dialog, int id);
void SetText(WindowHandle window, const std::string& text);
std::string GetText(WindowHandle window);
void Enable(WindowHandle window, bool enable);
bool IsEnabled(WindowHandle window);
void SetFocus(WindowHandle window);
void Show(WindowHandle window, int command);
bool IsVisible(WindowHandle window);
unsigned long GetStyle(WindowHandle window);
void SetStyle(WindowHandle window, unsigned long style);
Rect GetWindowRect(WindowHandle window);
Rect GetClientRect(WindowHandle window);
Rect GetRectInParent(WindowHandle window);
int PixelsPerInch(WindowHandle window);
void Move(WindowHandle window, const Rect& inParent);
// Dialog::GrowToText: how many pixels the static `text` of `dialog` grew.
int GrowToText(WindowHandle dialog, WindowHandle text);
void Redraw(WindowHandle window);
void SetCapture(WindowHandle window);
void ReleaseCapture();
WindowHandle GetCapture();
bool Post(WindowHandle window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam);

// The wrapper object that receives the window's messages; null when none.
// Attaching on Windows also subclasses the window procedure.
void AttachWrapper(WindowHandle window, Window* wrapper);
void DetachWrapper(WindowHandle window, Window* wrapper);
Window* GetWrapper(WindowHandle window);

} // namespace native

// The dialog operations of the side, friends of Dialog. The modal loop
// itself is portable (Dialog::DoModal); these are its steps.
struct DialogSide {
    // Makes the dialog's window from its template, owned by `owner` (may be
    // null), attaches it and runs OnInitDialog. A modeless dialog is shown
    // when its template says WS_VISIBLE. False when it could not be made.
    static bool Create(Dialog& dialog, WindowHandle owner);
    enum class Dispatched { kMessage, kNothing, kQuit };
    // Takes one queued message of the thread, offers it to `modal`'s
    // PreTranslateMessage walk and dispatches it. kQuit: a quit message came
    // (posted again for the outer loop).
    static Dispatched DispatchOne(Dialog& modal);
    // Destroys the dialog's window and detaches it.
    static bool Destroy(Dialog& dialog);

    // For the sides: the dialog's private state.
    static bool IsModal(const Dialog& dialog) { return dialog.modal; }
    static void AttachDialog(Dialog& dialog, WindowHandle window);
    static void DetachDialog(Dialog& dialog);
};

} // namespace window
