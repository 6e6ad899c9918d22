/*
 * Forwards window operations to the native calls for a handle that this object refers to but does
 * not own. The window can be destroyed elsewhere, so calls on the handle test Exists first;
 * without a window, setters do nothing and getters return a default. Attach and SubclassDlgItem
 * register the object as the window's wrapper, and Detach undoes that.
 */
#include "window/Window.h"

#include "window/Native.h"

namespace window {

Window::~Window() {
    // Only the link is cut, the window stays. Otherwise native::GetWrapper could still return this
    // object after its end.
    Detach();
}

bool Window::Exists() const {
    return handle && native::IsWindow(handle);
}

void Window::SetWindowText(const std::string& text) {
    if (Exists())
        native::SetText(handle, text);
}

std::string Window::GetWindowText() const {
    return Exists() ? native::GetText(handle) : std::string();
}

void Window::EnableWindow(bool enable) {
    if (Exists())
        native::Enable(handle, enable);
}

bool Window::IsWindowEnabled() const {
    return Exists() && native::IsEnabled(handle);
}

void Window::ShowWindow(int command) {
    if (Exists())
        native::Show(handle, command);
}

bool Window::IsWindowVisible() const {
    return Exists() && native::IsVisible(handle);
}
unsigned long Window::GetStyle() const {
    return Exists() ? native::GetStyle(handle) : 0;
}

void Window::SetStyle(unsigned long style) {
    if (Exists())
        native::SetStyle(handle, style);
}

void Window::SetFocus() {
    if (Exists())
        native::SetFocus(handle);
}

Rect Window::GetWindowRect() const {
    return Exists() ? native::GetWindowRect(handle) : Rect();
}
Rect Window::GetClientRect() const {
    return Exists() ? native::GetClientRect(handle) : Rect();
}
int Window::PixelsPerInch() const {
    // 96 is Windows' density at 100% scaling, so sizes scaled by it stay unchanged.
    return Exists() ? native::PixelsPerInch(handle) : 96;
}
Rect Window::GetRectInParent() const {
    return Exists() ? native::GetRectInParent(handle) : Rect();
}

void Window::MoveTo(const Rect& inParent) {
    if (Exists())
        native::Move(handle, inParent);
}

void Window::Redraw() {
    if (Exists())
        native::Redraw(handle);
}

void Window::SetCapture() {
    if (Exists())
        native::SetCapture(handle);
}

void Window::ReleaseCapture() {
    // Needs no window of its own: it releases the capture whichever window holds it.
    native::ReleaseCapture();
}
bool Window::HasCapture() const {
    return Exists() && native::GetCapture() == handle;
}

bool Window::PostMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) const {
    return Exists() && native::Post(handle, message, wParam, lParam);
}

bool Window::SubclassDlgItem(int id, Window& parent) {
    if (!parent.Exists())
        return false;
    WindowHandle child = native::GetDlgItem(parent.handle, id);
    if (!child)
        return false;
    // Reached only once the child is found, so a failed call keeps the earlier binding.
    Detach();
    handle = child;
    // An override can already use `handle` here, but the object is not yet registered to receive
    // the window's messages.
    PreSubclassWindow();
    native::AttachWrapper(child, this);
    return true;
}

// False lets Dialog::WalkPreTranslate go on to the parent window.
bool Window::PreTranslateMessage(const Message&) {
    return false;
}
bool Window::OnReflectedCommand(int) {
    return false;
}
bool Window::OnReflectedItemChange(const ItemChange&) {
    return false;
}
bool Window::OnReflectedCtlColor(ControlColours&) {
    return false;
}
void Window::OnMouseMove(Point) {}
void Window::PreSubclassWindow() {}

void Window::Attach(WindowHandle window) {
    // The old window must be released while `handle` still names it. A null `window` therefore
    // just detaches.
    Detach();
    handle = window;
    if (window)
        native::AttachWrapper(window, this);
}

void Window::Detach() {
    // A window that is already gone is not passed on; only the handle is cleared, so repeated
    // calls do no harm.
    if (handle && native::IsWindow(handle))
        native::DetachWrapper(handle, this);
    handle = nullptr;
}

} // namespace window
