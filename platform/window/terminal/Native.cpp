// The terminal side's handle-level operations (window/Native.h) over the
// window system in memory.
#include "window/Native.h"
#include "window/terminal/WindowSystem.h"

namespace window {

namespace native {

using terminal::WindowSystem;

// The flag is read through the pointer, so a handle may outlive its window's life but not its
// memory.
bool IsWindow(WindowHandle window) {
    return window && window->alive;
}
WindowHandle GetParent(WindowHandle window) {
    return IsWindow(window) ? window->parent : nullptr;
}

WindowHandle GetDlgItem(WindowHandle dialog, int id) {
    if (!IsWindow(dialog))
        return nullptr;
    // Direct children only; with a duplicate id the first one wins.
    for (NativeWindow* child : dialog->children)
        if (child->id == id)
            return child;
    return nullptr;
}

void SetText(WindowHandle window, const std::string& text) {
    if (IsWindow(window))
        window->text = text;
}

std::string GetText(WindowHandle window) {
    return IsWindow(window) ? window->text : std::string();
}

void Enable(WindowHandle window, bool enable) {
    if (IsWindow(window))
        window->enabled = enable;
}

void SetFocus(WindowHandle window) {
    // The focus is kept per parent, so each dialog remembers its own. Whether the control can take
    // it is not checked here: terminal::Focus does that on use and picks another if need be.
    if (window && window->parent)
        terminal::WindowSystem::Get().focus[window->parent] = window;
}

bool IsEnabled(WindowHandle window) {
    return IsWindow(window) && window->enabled;
}
void Show(WindowHandle window, int command) {
    // Any command but kSwHide shows the window.
    WindowSystem::Get().ShowWindow(window, command != kSwHide);
}
bool IsVisible(WindowHandle window) {
    return IsWindow(window) && window->visible;
}
unsigned long GetStyle(WindowHandle window) {
    return IsWindow(window) ? window->style : 0;
}

void SetStyle(WindowHandle window, unsigned long style) {
    if (IsWindow(window))
        window->style = style;
}

// Rectangles are in the pixels of 96 per inch that the templates' dialog
// units give.
int PixelsPerInch(WindowHandle) {
    return 96;
}

Rect GetWindowRect(WindowHandle window) {
    // Rectangles are stored relative to the parent, so its corner is added once: a control from 10
    // to 60 in a parent at 100 spans 110 to 160. The handle must not be null, here and in the next
    // two functions.
    Rect r = window->rect;
    if (window->parent) {
        r.left += window->parent->rect.left;
        r.right += window->parent->rect.left;
        r.top += window->parent->rect.top;
        r.bottom += window->parent->rect.top;
    }
    return r;
}

Rect GetClientRect(WindowHandle window) {
    // No border is taken off; the client area is the window's whole size.
    return {0, 0, window->rect.Width(), window->rect.Height()};
}
Rect GetRectInParent(WindowHandle window) {
    return window->rect;
}

void Move(WindowHandle window, const Rect& inParent) {
    if (IsWindow(window))
        window->rect = inParent;
}

int GrowToText(WindowHandle, WindowHandle) {
    return 0; // the screen layout grows a text into free lines (GrowTexts)
}

void Redraw(WindowHandle window) {
    WindowSystem::Get().Repaint(window);
}

void SetCapture(WindowHandle window) {
    WindowSystem::Get().capture = window;
}
void ReleaseCapture() {
    WindowSystem::Get().capture = nullptr;
}

WindowHandle GetCapture() {
    WindowSystem& system = WindowSystem::Get();
    // The captured window may have been destroyed since SetCapture, so it is checked on each
    // reading.
    return system.IsLive(system.capture) ? system.capture : nullptr;
}

bool Post(WindowHandle window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    // False tells the caller that nothing was queued.
    if (!IsWindow(window))
        return false;
    WindowSystem::Get().Post(window, message, wParam, lParam);
    return true;
}

void AttachWrapper(WindowHandle window, Window* wrapper) {
    if (IsWindow(window))
        window->wrapper = wrapper;
}

void DetachWrapper(WindowHandle window, Window* wrapper) {
    // Only the wrapper still attached may detach itself; one attached later in its place is kept.
    if (IsWindow(window) && window->wrapper == wrapper)
        window->wrapper = nullptr;
}

Window* GetWrapper(WindowHandle window) {
    return IsWindow(window) ? window->wrapper : nullptr;
}

} // namespace native

} // namespace window
