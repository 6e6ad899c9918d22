// The base of every window wrapper: a window handle with the few operations
// the installer uses, and the virtual handlers through which a window's side
// reaches the object. A wrapper does not own the window it is attached to;
// dialogs and tool tips destroy the windows they create themselves.
#pragma once

#include <cstdint>
#include <string>

#include "window/Types.h"

namespace window {

class Window {
public:
    Window() = default;
    virtual ~Window(); // detaches; the window itself stays
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    WindowHandle Handle() const { return handle; }
    // The window exists (IsWindow): attached and not destroyed since.
    bool Exists() const;

    void SetWindowText(const std::string& text);
    std::string GetWindowText() const;
    void EnableWindow(bool enable);
    bool IsWindowEnabled() const;
    void ShowWindow(int command); // kSwShow or kSwHide
    bool IsWindowVisible() const;
    // Gives the window the keyboard focus within its dialog (WM_NEXTDLGCTL,
    // so the default button follows as the dialog manager keeps it).
    void SetFocus();
    unsigned long GetStyle() const;
    void SetStyle(unsigned long style);

    // Rectangles in pixels: the window on the screen, its client area
    // (left and top 0), and the window in its parent's client coordinates.
    Rect GetWindowRect() const;
    Rect GetClientRect() const;
    Rect GetRectInParent() const;
    // Pixels per logical inch of the window's display: 96 at 100 %, 144 at
    // 150 % (GetDeviceCaps LOGPIXELSX); 96 where there is no display.
    int PixelsPerInch() const;
    // SetWindowPos with SWP_NOZORDER: moves and sizes within the parent.
    void MoveTo(const Rect& inParent);
    // RedrawWindow with RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW.
    void Redraw();
    void SetCapture();
    static void ReleaseCapture();
    bool HasCapture() const;

    // PostMessageA: queued for the window's thread; false when the window is gone.
    bool PostMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) const;

    // Attaches this object to the child `id` of `parent` so that its own and
    // its reflected messages reach the handlers below (CWnd::SubclassDlgItem).
    // PreSubclassWindow runs first. False when there is no such child.
    bool SubclassDlgItem(int id, Window& parent);

    // Handlers. Each returns true when it handled the message.
    // Every message that a modal loop takes for this window or one of its
    // children, before the dialog manager sees it.
    virtual bool PreTranslateMessage(const Message& message);
    // Reflected notifications: the parent received them from this control
    // and offers them here first.
    virtual bool OnReflectedCommand(int code);
    virtual bool OnReflectedItemChange(const ItemChange& change);
    virtual bool OnReflectedCtlColor(ControlColours& colours);
    // WM_MOUSEMOVE, after the default window procedure has handled it;
    // `point` is in client coordinates.
    virtual void OnMouseMove(Point point);

protected:
    // Runs before the object is attached to an existing window.
    virtual void PreSubclassWindow();

    // The side's attach and detach, also used by dialogs for their own window.
    void Attach(WindowHandle window);
    void Detach();

    WindowHandle handle = nullptr;
};

// A font that the program made, deleted with the object.
class Font {
public:
    Font() = default;
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // A copy of the font of `from` (WM_GETFONT, GetObjectA) with the
    // underline set (CreateFontIndirectA). False when it could not be made.
    bool CreateUnderlinedFrom(const Window& from);
    // WM_SETFONT with redraw on.
    void ApplyTo(Window& target) const;

    // GetTextExtentPoint32A on a device context of `window` with this font
    // selected (the window's own font when this one was not made).
    Size MeasureText(const Window& window, const std::string& text) const;

private:
    void* native = nullptr; // HFONT on Windows; a marker in the terminal
};

// Installs group cursor resource `cursorId` of the program as the class
// cursor of `window`'s window class (SetClassLongA with GCL_HCURSOR): every
// window of that class in the process shows it.
bool SetClassCursor(Window& window, unsigned cursorId);

} // namespace window
