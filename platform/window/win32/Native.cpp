// The Windows side: real windows from the program's dialog templates, each
// control attached to its wrapper through a window property and a subclassed
// window procedure, and the modal loop's dispatch, which offers every message
// to the windows' PreTranslateMessage before the dialog manager sees it.
#include "window/win32/Win32.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

#include "platform/MessagePump.h"
#include "window/Native.h"
#include "window/Operator.h"

namespace window {

using win32::Handle;
using win32::Hwnd;

namespace {

const char kWrapperProp[] = "WindowLayer.Window";
const char kProcProp[] = "WindowLayer.Proc";

thread_local std::vector<HWND> liveDialogs;

// A dialog with a sizing border (WS_THICKFRAME): the size it was shown in
// is its smallest, and the client size its controls are laid out for now.
struct Sizing {
    SIZE minimum;
    SIZE client;
};
thread_local std::map<HWND, Sizing> sizings;

bool IsClass(HWND window, const char* name) {
    char found[32] = {};
    GetClassNameA(window, found, sizeof found);
    return lstrcmpiA(found, name) == 0;
}

RECT RectInParent(HWND window) {
    RECT r;
    ::GetWindowRect(window, &r);
    MapWindowPoints(nullptr, ::GetParent(window), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// A list view that grows `dx` pixels wider shares them among its columns in
// the proportions of their widths, so the columns still fill it.
void WidenColumns(HWND list, int dx) {
    HWND header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
    const int count = header ? static_cast<int>(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
    if (count <= 0 || dx == 0)
        return;
    std::vector<int> widths(static_cast<std::size_t>(count));
    long total = 0;
    for (int c = 0; c < count; ++c)
        total += widths[c] = static_cast<int>(SendMessageA(list, LVM_GETCOLUMNWIDTH, c, 0));
    if (total <= 0)
        return;
    int given = 0;
    for (int c = 0; c < count; ++c) {
        const int share =
            c + 1 == count ? dx - given : static_cast<int>(dx * static_cast<long>(widths[c]) / total);
        given += share;
        SendMessageA(list, LVM_SETCOLUMNWIDTH, c, MAKELPARAM(std::max(1, widths[c] + share), 0));
    }
}

// The client area grew by `dx`, `dy` (or shrank back): as the terminal lays
// out a dialog on a larger screen, the list views take the extra lines (the
// controls below one move down by its share) and, with the static texts and
// bars that span the dialog's middle, the extra columns; a control wholly
// right of the middle moves right.
void FollowResize(HWND dialog, int oldWidth, int dx, int dy) {
    const int middle = oldWidth / 2;
    std::vector<HWND> children;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    std::vector<HWND> growers;
    for (HWND child : children)
        if (IsClass(child, WC_LISTVIEWA))
            growers.push_back(child);
    const int count = static_cast<int>(growers.size());
    std::vector<int> share(growers.size()), bottom(growers.size());
    for (int i = 0; i < count; ++i) {
        share[i] = dy / count + (i < std::abs(dy) % count ? (dy < 0 ? -1 : 1) : 0);
        bottom[i] = RectInParent(growers[i]).bottom;
    }
    HDWP moves = BeginDeferWindowPos(static_cast<int>(children.size()));
    for (HWND child : children) {
        const RECT old = RectInParent(child);
        RECT r = old;
        const bool across =
            IsClass(child, WC_LISTVIEWA) || IsClass(child, "Static") || IsClass(child, PROGRESS_CLASSA);
        if (across && old.left < middle && old.right > middle) {
            r.right += dx;
        } else if (old.left >= middle) {
            r.left += dx;
            r.right += dx;
        }
        for (int i = 0; i < count; ++i) {
            if (growers[i] == child) {
                r.bottom += share[i];
            } else if (old.top >= bottom[i]) {
                r.top += share[i];
                r.bottom += share[i];
            }
        }
        if (IsClass(child, WC_LISTVIEWA))
            WidenColumns(child, (r.right - r.left) - (old.right - old.left));
        if (moves)
            moves = DeferWindowPos(moves, child, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                   SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (moves)
        EndDeferWindowPos(moves);
    InvalidateRect(dialog, nullptr, TRUE);
}

// A static text that takes the focus (the link, a tab stop with SS_NOTIFY)
// shows it as the dialog manager's buttons do: a dotted rectangle.
bool ShowsFocusAsStatic(HWND window) {
    return IsClass(window, "Static") && (GetWindowLongA(window, GWL_STYLE) & SS_NOTIFY);
}

void RepaintWithBackground(HWND window) {
    // A transparent static leaves its old pixels: the parent repaints below it.
    RECT r = RectInParent(window);
    RedrawWindow(::GetParent(window), &r, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// After platform::PumpMessages has drained the queue, the thread's operator
// acts on input that is already there.
void PollOperator() {
    CurrentOperator().Poll();
}

Point MousePoint(LPARAM lParam) {
    return {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

// The subclassed procedure of every wrapped control. Exceptions stop here:
// they must not unwind through the system's code.
LRESULT CALLBACK ControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC previous = reinterpret_cast<WNDPROC>(GetPropA(window, kProcProp));
    Window* wrapper = static_cast<Window*>(GetPropA(window, kWrapperProp));
    if (!previous)
        return DefWindowProcA(window, message, wParam, lParam);
    switch (message) {
    case WM_MOUSEMOVE: {
        LRESULT result = CallWindowProcA(previous, window, message, wParam, lParam);
        if (wrapper) {
            try {
                wrapper->OnMouseMove(MousePoint(lParam));
            } catch (...) {
            }
        }
        return result;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        if (ShowsFocusAsStatic(window)) {
            LRESULT result = CallWindowProcA(previous, window, message, wParam, lParam);
            RepaintWithBackground(window);
            return result;
        }
        break;
    case WM_PAINT:
        if (ShowsFocusAsStatic(window) && ::GetFocus() == window) {
            LRESULT result = CallWindowProcA(previous, window, message, wParam, lParam);
            HDC dc = GetDC(window);
            RECT client;
            ::GetClientRect(window, &client);
            DrawFocusRect(dc, &client);
            ReleaseDC(window, dc);
            return result;
        }
        break;
    case WM_NCDESTROY:
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        RemovePropA(window, kProcProp);
        RemovePropA(window, kWrapperProp);
        break;
    default:
        break;
    }
    return CallWindowProcA(previous, window, message, wParam, lParam);
}

INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Dialog* dialog;
    if (message == WM_INITDIALOG) {
        dialog = reinterpret_cast<Dialog*>(lParam);
        SetWindowLongPtrA(window, DWLP_USER, reinterpret_cast<LONG_PTR>(dialog));
        DialogSide::AttachDialog(*dialog, Handle(window));
    } else {
        dialog = reinterpret_cast<Dialog*>(GetWindowLongPtrA(window, DWLP_USER));
    }
    if (!dialog)
        return FALSE;
    try {
        switch (message) {
        case WM_INITDIALOG: {
            const bool focusSet = dialog->HandleInitDialog();
            if (::IsWindow(window) && (GetWindowLongA(window, GWL_STYLE) & WS_THICKFRAME)) {
                RECT outer, client;
                ::GetWindowRect(window, &outer);
                ::GetClientRect(window, &client);
                sizings[window] = {{outer.right - outer.left, outer.bottom - outer.top},
                                   {client.right, client.bottom}};
            }
            return focusSet ? TRUE : FALSE;
        }
        case WM_GETMINMAXINFO: {
            auto found = sizings.find(window);
            if (found == sizings.end())
                return FALSE;
            MINMAXINFO* info = reinterpret_cast<MINMAXINFO*>(lParam);
            info->ptMinTrackSize.x = found->second.minimum.cx;
            info->ptMinTrackSize.y = found->second.minimum.cy;
            return TRUE;
        }
        case WM_SIZE: {
            auto found = sizings.find(window);
            if (found == sizings.end() || wParam == SIZE_MINIMIZED)
                return FALSE;
            const SIZE old = found->second.client;
            const int width = LOWORD(lParam), height = HIWORD(lParam);
            found->second.client = {width, height};
            FollowResize(window, old.cx, width - old.cx, height - old.cy);
            return TRUE;
        }
        case WM_COMMAND:
            return dialog->HandleCommand(Handle(reinterpret_cast<HWND>(lParam)), LOWORD(wParam),
                                         static_cast<short>(HIWORD(wParam)))
                       ? TRUE
                       : FALSE;
        case WM_NOTIFY: {
            const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
            if (header->code == static_cast<UINT>(LVN_GETINFOTIPA)) {
                // The row's own tip and every cut cell whole, in place of
                // the first cell alone that the list offers.
                NMLVGETINFOTIPA* tip = reinterpret_cast<NMLVGETINFOTIPA*>(lParam);
                const std::string text = win32::ListPointerTip(header->hwndFrom, tip->iItem);
                if (!text.empty() && tip->pszText && tip->cchTextMax > 0)
                    lstrcpynA(tip->pszText, text.c_str(), tip->cchTextMax);
                return FALSE;
            }
            if (header->code != static_cast<UINT>(LVN_ITEMCHANGED))
                return FALSE;
            const NMLISTVIEW* list = reinterpret_cast<const NMLISTVIEW*>(lParam);
            ItemChange change;
            change.item = list->iItem;
            change.subItem = list->iSubItem;
            change.newState = list->uNewState;
            change.oldState = list->uOldState;
            change.changed = list->uChanged;
            if (!dialog->HandleItemChange(Handle(header->hwndFrom), change))
                return FALSE;
            SetWindowLongPtrA(window, DWLP_MSGRESULT, 0);
            return TRUE;
        }
        case WM_CTLCOLORSTATIC: {
            ControlColours colours;
            if (!dialog->HandleCtlColor(Handle(reinterpret_cast<HWND>(lParam)), colours))
                return FALSE;
            HDC dc = reinterpret_cast<HDC>(wParam);
            SetTextColor(dc, colours.textColour);
            if (colours.transparent) {
                SetBkMode(dc, TRANSPARENT);
                return reinterpret_cast<INT_PTR>(GetStockObject(NULL_BRUSH));
            }
            return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
        }
        case WM_SHOWWINDOW:
            dialog->HandleShowWindow(wParam != 0, static_cast<unsigned>(lParam));
            return FALSE;
        case WM_NCDESTROY:
            sizings.erase(window);
            SetWindowLongPtrA(window, DWLP_USER, 0);
            DialogSide::DetachDialog(*dialog);
            return FALSE;
        default: {
            std::intptr_t result = 0;
            if (!dialog->HandleMessage(message, wParam, lParam, result))
                return FALSE;
            SetWindowLongPtrA(window, DWLP_MSGRESULT, result);
            return TRUE;
        }
        }
    } catch (...) {
        return FALSE;
    }
}

// A person at the real windows: the system's own waiting and message boxes.
class Person : public Operator {
public:
    bool CanShowDialogs(std::string&) override { return true; }
    bool Idle(Dialog&) override {
        WaitMessage();
        return true;
    }
    void Poll() override {}
    int MessageBox(Window* owner, const std::string& text, const std::string& caption,
                   unsigned flags) override {
        bool owned = owner && owner->Exists();
        return MessageBoxA(owned ? Hwnd(owner->Handle()) : nullptr, text.c_str(), caption.c_str(), flags);
    }
    void DialogDestroying(WindowHandle) override {}
};

} // namespace

namespace win32 {

void InitControls() {
    static bool done = false;
    if (done)
        return;
    // Long work that pumps gives the thread's operator its turn too.
    platform::SetMessagePump(&PollOperator);
    // comctl32 is not one of Windows' known DLLs: an import of it would be
    // looked for in the program's own folder first, where a planted copy would
    // run as the installer. It is loaded from the system folder instead and
    // stays loaded: its window classes are used until the program ends.
    HMODULE library = LoadLibraryExA("comctl32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    FARPROC found = library ? GetProcAddress(library, "InitCommonControlsEx") : nullptr;
    if (found) {
        // Through a function type without parameters, which any function
        // pointer may be cast to and from.
        auto init =
            reinterpret_cast<BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*)>(reinterpret_cast<void (*)()>(found));
        INITCOMMONCONTROLSEX controls = {sizeof controls,
                                         ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS | ICC_BAR_CLASSES};
        init(&controls);
    }
    // Without comctl32 the dialogs with a list view cannot be made: that is
    // reported where a dialog is created.
    done = true;
}

const std::vector<HWND>& LiveDialogs() {
    return liveDialogs;
}

} // namespace win32

namespace native {

bool IsWindow(WindowHandle window) {
    return window && ::IsWindow(Hwnd(window));
}
WindowHandle GetParent(WindowHandle window) {
    return Handle(::GetParent(Hwnd(window)));
}
WindowHandle GetDlgItem(WindowHandle dialog, int id) {
    return Handle(::GetDlgItem(Hwnd(dialog), id));
}
void SetText(WindowHandle window, const std::string& text) {
    SetWindowTextA(Hwnd(window), text.c_str());
}

std::string GetText(WindowHandle window) {
    int length = GetWindowTextLengthA(Hwnd(window));
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    int copied = GetWindowTextA(Hwnd(window), &text[0], length + 1);
    text.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
    return text;
}

void Enable(WindowHandle window, bool enable) {
    ::EnableWindow(Hwnd(window), enable ? TRUE : FALSE);
}
void SetFocus(WindowHandle window) {
    HWND parent = ::GetParent(Hwnd(window));
    if (parent)
        SendMessageA(parent, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Hwnd(window)), TRUE);
    else
        ::SetFocus(Hwnd(window));
}

bool IsEnabled(WindowHandle window) {
    return IsWindowEnabled(Hwnd(window)) != FALSE;
}
void Show(WindowHandle window, int command) {
    ::ShowWindow(Hwnd(window), command);
}
bool IsVisible(WindowHandle window) {
    return IsWindowVisible(Hwnd(window)) != FALSE;
}
unsigned long GetStyle(WindowHandle window) {
    return static_cast<unsigned long>(GetWindowLongA(Hwnd(window), GWL_STYLE));
}
void SetStyle(WindowHandle window, unsigned long style) {
    SetWindowLongA(Hwnd(window), GWL_STYLE, static_cast<LONG>(style));
}

Rect GetWindowRect(WindowHandle window) {
    RECT r;
    ::GetWindowRect(Hwnd(window), &r);
    return {r.left, r.top, r.right, r.bottom};
}

int PixelsPerInch(WindowHandle window) {
    HDC dc = GetDC(Hwnd(window));
    if (!dc)
        return 96;
    const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
    ReleaseDC(Hwnd(window), dc);
    return dpi > 0 ? dpi : 96;
}

Rect GetClientRect(WindowHandle window) {
    RECT r;
    ::GetClientRect(Hwnd(window), &r);
    return {r.left, r.top, r.right, r.bottom};
}

Rect GetRectInParent(WindowHandle window) {
    RECT r;
    ::GetWindowRect(Hwnd(window), &r);
    MapWindowPoints(nullptr, ::GetParent(Hwnd(window)), reinterpret_cast<POINT*>(&r), 2);
    return {r.left, r.top, r.right, r.bottom};
}

void Move(WindowHandle window, const Rect& r) {
    SetWindowPos(Hwnd(window), nullptr, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER);
}

int GrowToText(WindowHandle dialog, WindowHandle text) {
    HWND control = Hwnd(text);
    HWND parent = Hwnd(dialog);
    const std::string shown = GetText(text);
    if (!control || !parent || shown.empty())
        return 0;
    RECT client;
    ::GetClientRect(control, &client);
    HDC dc = GetDC(control);
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0));
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    // As the static control lays out its text (DrawText), at its width.
    const LONG style = GetWindowLongA(control, GWL_STYLE);
    UINT format = DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS;
    if (style & SS_NOPREFIX)
        format |= DT_NOPREFIX;
    RECT needed = {0, 0, client.right, 0};
    DrawTextA(dc, shown.c_str(), -1, &needed, format);
    if (old)
        SelectObject(dc, old);
    ReleaseDC(control, dc);
    const int grow = needed.bottom - client.bottom;
    if (grow <= 0)
        return 0;
    const RECT at = RectInParent(control);
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT r = RectInParent(child);
        if (child == control)
            r.bottom += grow;
        else if (r.top >= at.bottom)
            OffsetRect(&r, 0, grow);
        else
            continue;
        SetWindowPos(child, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    RECT outer;
    ::GetWindowRect(parent, &outer);
    SetWindowPos(parent, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top + grow,
                 SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    return grow;
}

void Redraw(WindowHandle window) {
    RedrawWindow(Hwnd(window), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void SetCapture(WindowHandle window) {
    ::SetCapture(Hwnd(window));
}
void ReleaseCapture() {
    ::ReleaseCapture();
}
WindowHandle GetCapture() {
    return Handle(::GetCapture());
}

bool Post(WindowHandle window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    return PostMessageA(Hwnd(window), message, wParam, lParam) != FALSE;
}

void AttachWrapper(WindowHandle window, Window* wrapper) {
    HWND hwnd = Hwnd(window);
    SetPropA(hwnd, kWrapperProp, wrapper);
    // Dialogs get their messages through DialogProc; controls are subclassed.
    if (dynamic_cast<Dialog*>(wrapper) || GetPropA(hwnd, kProcProp))
        return;
    LONG_PTR previous = SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ControlProc));
    SetPropA(hwnd, kProcProp, reinterpret_cast<HANDLE>(previous));
}

void DetachWrapper(WindowHandle window, Window* wrapper) {
    HWND hwnd = Hwnd(window);
    if (GetPropA(hwnd, kWrapperProp) != wrapper)
        return;
    RemovePropA(hwnd, kWrapperProp);
    if (HANDLE previous = GetPropA(hwnd, kProcProp)) {
        if (GetWindowLongPtrA(hwnd, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&ControlProc))
            SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        RemovePropA(hwnd, kProcProp);
    }
}

Window* GetWrapper(WindowHandle window) {
    return static_cast<Window*>(GetPropA(Hwnd(window), kWrapperProp));
}

} // namespace native

Operator& PersonOperator() {
    thread_local Person person;
    return person;
}

bool DialogSide::Create(Dialog& dialog, WindowHandle owner) {
    std::string why;
    if (!CurrentOperator().CanShowDialogs(why))
        return false;
    win32::InitControls();
    // WM_INITDIALOG arrives inside this call; a WS_VISIBLE template is shown here too.
    HWND window = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(dialog.TemplateId()),
                                     Hwnd(owner), DialogProc, reinterpret_cast<LPARAM>(&dialog));
    if (window)
        liveDialogs.push_back(window);
    return window != nullptr;
}

DialogSide::Dispatched DialogSide::DispatchOne(Dialog& modal) {
    MSG msg;
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        return Dispatched::kNothing;
    if (msg.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(msg.wParam));
        return Dispatched::kQuit;
    }
    Message message;
    message.window = Handle(msg.hwnd);
    message.id = msg.message;
    message.wParam = msg.wParam;
    message.lParam = msg.lParam;
    message.point = MousePoint(msg.lParam);
    message.native = &msg;
    if (modal.WalkPreTranslate(message))
        return Dispatched::kMessage;
    // Enter and Space press a focused static text that notifies (the link),
    // as a click does; the dialog manager would give Enter to the default
    // button.
    if (msg.message == WM_KEYDOWN && (msg.wParam == VK_RETURN || msg.wParam == VK_SPACE) &&
        ShowsFocusAsStatic(msg.hwnd) && ::GetFocus() == msg.hwnd) {
        SendMessageA(::GetParent(msg.hwnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(msg.hwnd), STN_CLICKED),
                     reinterpret_cast<LPARAM>(msg.hwnd));
        return Dispatched::kMessage;
    }
    if (IsDialogMessageA(Hwnd(modal.Handle()), &msg))
        return Dispatched::kMessage;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    return Dispatched::kMessage;
}

bool DialogSide::Destroy(Dialog& dialog) {
    HWND window = Hwnd(dialog.Handle());
    liveDialogs.erase(std::remove(liveDialogs.begin(), liveDialogs.end(), window), liveDialogs.end());
    BOOL destroyed = ::DestroyWindow(window);
    DetachDialog(dialog);
    return destroyed != FALSE;
}

} // namespace window
