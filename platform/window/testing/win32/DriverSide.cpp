// The test driver on the Windows side: actions are the messages that a
// user's click makes the controls send, states are read back from the real
// windows with their own messages; paints are counted with window hooks.
#include "window/win32/Win32.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "TestDriverSide.h"
#include "window/Dialog.h"

namespace window {
namespace driverside {

using win32::Handle;
using win32::Hwnd;

namespace {

// The zeroed buffer makes a failed call come back as an empty string, which matches none of the
// class names asked for here.
std::string ClassOf(HWND window) {
    char name[256] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

// Window class names ignore case, so "BUTTON" and "Button" are the same class.
bool IsClass(HWND window, const char* name) {
    return lstrcmpiA(ClassOf(window).c_str(), name) == 0;
}

// IsWindowVisible is also false when a parent is hidden, so a control on a hidden dialog can't be
// operated.
bool Usable(HWND window) {
    return window && IsWindow(window) && IsWindowEnabled(window) && IsWindowVisible(window);
}

// Text beyond 4095 characters is cut, as the buffer keeps one place for the terminator.
std::string Text(HWND window) {
    char text[4096] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// WM_PAINT messages of each window while a driver lives: those taken from
// the queue (WH_GETMESSAGE) and those sent at once, as RDW_UPDATENOW does
// (WH_CALLWNDPROC).
thread_local std::map<HWND, int> paints;
// The hooks are set for one thread, so their handles are kept per thread like the counts.
thread_local HHOOK queuedPaints = nullptr;
thread_local HHOOK sentPaints = nullptr;

LRESULT CALLBACK CountQueuedPaint(int code, WPARAM wParam, LPARAM lParam) {
    // This hook also sees messages that are only peeked at. Counting just the removed ones keeps a
    // paint that is peeked and then taken from counting twice.
    if (code == HC_ACTION && wParam == PM_REMOVE) {
        const MSG* msg = reinterpret_cast<const MSG*>(lParam);
        if (msg->message == WM_PAINT)
            ++paints[msg->hwnd];
    }
    // The hook argument is ignored by Windows, so null will do; passing the call on keeps other
    // hooks of the thread working.
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// A paint taken from the queue reaches its window through DispatchMessage, which does not run this
// hook, so the two hooks don't count the same paint.
LRESULT CALLBACK CountSentPaint(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION) {
        const CWPSTRUCT* msg = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (msg->message == WM_PAINT)
            ++paints[msg->hwnd];
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Keeps the first group cursor resource whose cursor is the one searched.
struct CursorSearch {
    HCURSOR cursor;
    // Stays 0 unless FindCursor meets the cursor, and 0 is then reported as no cursor.
    unsigned id;
};

// Resources named by a string are passed over, since only a numeric name can be returned as an id.
// Handles can be compared because LoadCursorA returns the same shared handle each time it loads
// the same resource.
BOOL CALLBACK FindCursor(HMODULE module, LPCSTR, LPSTR name, LONG_PTR lParam) {
    CursorSearch* search = reinterpret_cast<CursorSearch*>(lParam);
    if (IS_INTRESOURCE(name) && LoadCursorA(module, name) == search->cursor) {
        search->id = static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(name));
        return FALSE;
    }
    return TRUE;
}

} // namespace

WindowHandle TopDialog() {
    // Searched from the back, where the newest dialog is; entries whose window is already gone are
    // skipped.
    const std::vector<HWND>& dialogs = win32::LiveDialogs();
    for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it)
        if (IsWindow(*it))
            return Handle(*it);
    return nullptr;
}

WindowHandle Item(WindowHandle dialog, int id) {
    return dialog ? Handle(GetDlgItem(Hwnd(dialog), id)) : nullptr;
}

// Sends the parent the notification a click would cause, without any mouse message. SendMessageA
// returns only when the parent's handler has finished, including a modal loop that the handler
// runs. True means that the control can notify, not that the parent acted on it.
bool Click(WindowHandle control) {
    HWND window = Hwnd(control);
    if (!Usable(window))
        return false;
    WPARAM id = static_cast<WPARAM>(GetDlgCtrlID(window));
    if (IsClass(window, "Button")) {
        // The low word carries the id and the high word the notification: id 100 with BN_CLICKED
        // (0) is sent as 100.
        SendMessageA(GetParent(window), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                     reinterpret_cast<LPARAM>(window));
        return true;
    }
    // Without SS_NOTIFY a static control reports no clicks to its parent, so a click on it has no
    // effect.
    if (IsClass(window, "Static") && (GetWindowLongA(window, GWL_STYLE) & SS_NOTIFY)) {
        SendMessageA(GetParent(window), WM_COMMAND, MAKEWPARAM(id, STN_CLICKED),
                     reinterpret_cast<LPARAM>(window));
        return true;
    }
    return false;
}

// Flips the row's state image, which is how a list view stores its check boxes: image 1 is
// unchecked and 2 is checked. The list then tells its parent of the change, as it does after a
// real click.
bool ToggleCheck(WindowHandle list, int row) {
    HWND window = Hwnd(list);
    if (!Usable(window) || row < 0 || row >= static_cast<int>(SendMessageA(window, LVM_GETITEMCOUNT, 0, 0)) ||
        !(SendMessageA(window, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & LVS_EX_CHECKBOXES))
        return false;
    unsigned image =
        static_cast<unsigned>(SendMessageA(window, LVM_GETITEMSTATE, row, LVIS_STATEIMAGEMASK)) >> 12;
    // Image 0 means that this row shows no check box, even though the list has the style.
    if (image == 0)
        return false;
    LVITEMA item = {};
    // The mask limits the change to the image bits, so the row's selection and focus stay as they
    // are.
    item.stateMask = LVIS_STATEIMAGEMASK;
    // A checked row (2) gets image 1, and an unchecked one (1) gets image 2, sent as 0x2000.
    item.state = INDEXTOSTATEIMAGEMASK(image == 2 ? 1 : 2);
    SendMessageA(window, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
    return true;
}

bool SelectRow(WindowHandle list, int row) {
    HWND window = Hwnd(list);
    if (!Usable(window) || row < 0 || row >= static_cast<int>(SendMessageA(window, LVM_GETITEMCOUNT, 0, 0)))
        return false;
    LVITEMA item = {};
    // A click on a row both selects it and moves the focus to it, so both bits are set together.
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(window, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
    return true;
}

bool MoveMouse(WindowHandle control, Point client) {
    HWND window = Hwnd(control);
    if (!window || !IsWindow(window))
        return false;
    // While a window has the mouse captured, Windows sends mouse moves to it whatever lies under
    // the pointer; the same is done here.
    HWND target = GetCapture();
    if (!target)
        target = window;
    POINT p = {client.x, client.y};
    // The point is given relative to the control but must arrive relative to the receiver. If the
    // control's client area starts at (30, 20) in the capturing window, (5, 5) is sent as (35,
    // 25). With the control itself as target nothing changes.
    MapWindowPoints(window, target, &p, 1);
    // Going through short keeps the sign of points left of or above the window: -3 is packed as
    // 0xFFFD, which the receiver reads back as -3.
    SendMessageA(
        target, WM_MOUSEMOVE, 0,
        MAKELPARAM(static_cast<WORD>(static_cast<short>(p.x)), static_cast<WORD>(static_cast<short>(p.y))));
    return true;
}

// Runs until the queue is empty, so messages posted by the handlers on the way are dispatched and
// counted too. Removing them with PM_REMOVE is also what lets CountQueuedPaint see the paints.
int Pump() {
    int count = 0;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        ++count;
    }
    return count;
}

void Install() {
    win32::InitControls(); // as before any dialog: pumping lets the operator act
    paints.clear();
    // No module is needed, as the hook procedure belongs to this process and the hook covers only
    // the calling thread.
    queuedPaints = SetWindowsHookExA(WH_GETMESSAGE, CountQueuedPaint, nullptr, GetCurrentThreadId());
    sentPaints = SetWindowsHookExA(WH_CALLWNDPROC, CountSentPaint, nullptr, GetCurrentThreadId());
}
void Uninstall() {
    // Failure leaves nothing to undo: the hooks die with the thread.
    if (queuedPaints)
        UnhookWindowsHookEx(queuedPaints);
    // Each handle is checked by itself, because either hook may have failed to install and left
    // null.
    if (sentPaints)
        UnhookWindowsHookEx(sentPaints);
    // Cleared so that a second call doesn't unhook stale handles.
    queuedPaints = sentPaints = nullptr;
    paints.clear();
}

// Reads everything by asking the window itself; a missing window gives the default state, with
// exists false. For a list view this also sends its parent one info-tip request per row, so the
// dialog's handler runs during the read.
ControlState ReadControl(WindowHandle control) {
    ControlState s;
    HWND window = Hwnd(control);
    if (!window || !IsWindow(window))
        return s;
    s.exists = true;
    s.id = GetDlgCtrlID(window);
    s.className = ClassOf(window);
    s.text = Text(window);
    s.enabled = IsWindowEnabled(window) != FALSE;
    s.visible = IsWindowVisible(window) != FALSE;
    s.style = static_cast<unsigned long>(GetWindowLongA(window, GWL_STYLE));
    s.focused = GetFocus() == window;
    RECT r;
    GetWindowRect(window, &r);
    // The rectangle is mapped from the screen as two points. With the parent's client area at
    // (100, 80), a control at (110, 100) to (160, 120) becomes (10, 20) to (60, 40).
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&r), 2);
    s.rect = {r.left, r.top, r.right, r.bottom};
    // A control that was never given a font answers null; it draws with the system font, and
    // underlined stays false.
    if (HFONT font = reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0))) {
        LOGFONTA logFont = {};
        if (GetObjectA(font, sizeof logFont, &logFont))
            s.underlined = logFont.lfUnderline != 0;
    }
    if (IsClass(window, WC_LISTVIEWA)) {
        s.extendedStyle = static_cast<unsigned>(SendMessageA(window, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
        const int columns = win32::ListColumnCount(window);
        for (int c = 0; c < columns; ++c) {
            s.headings.push_back(win32::ListHeading(window, c));
            s.columnWidths.push_back(static_cast<int>(SendMessageA(window, LVM_GETCOLUMNWIDTH, c, 0)));
        }
        int rows = static_cast<int>(SendMessageA(window, LVM_GETITEMCOUNT, 0, 0));
        // Starting at -1 includes row 0 in the search, and the answer for no focused row is -1 as
        // well.
        s.focusedRow =
            static_cast<int>(SendMessageA(window, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
        for (int row = 0; row < rows; ++row) {
            std::vector<std::string> cells;
            // A list without columns still has an item text, so column 0 is read at least once.
            for (int c = 0; c < std::max(columns, 1); ++c)
                cells.push_back(win32::ListCellText(window, row, c));
            s.cells.push_back(cells);
            const std::string* tip = win32::ListItemTip(window, row);
            s.tips.push_back(tip ? *tip : std::string());
            // Asked as the list asks its parent when the pointer rests on the row.
            char pointerTip[2048] = {};
            // Filled in the way the list itself would do it, so the parent's handler can't tell
            // the difference and looks up the row by iItem.
            NMLVGETINFOTIPA request = {};
            request.hdr.hwndFrom = window;
            request.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(window));
            request.hdr.code = static_cast<UINT>(LVN_GETINFOTIPA);
            request.pszText = pointerTip;
            request.cchTextMax = sizeof pointerTip;
            request.iItem = row;
            SendMessageA(GetParent(window), WM_NOTIFY, request.hdr.idFrom,
                         reinterpret_cast<LPARAM>(&request));
            // Taken from the buffer, which stays empty when the parent writes nothing into it.
            s.pointerTips.push_back(pointerTip);
            // The image index less one: 2 gives 1 for checked, 1 gives 0, and a row without a
            // check box gives -1.
            s.checks.push_back(static_cast<int>(static_cast<unsigned>(SendMessageA(
                                                    window, LVM_GETITEMSTATE, row, LVIS_STATEIMAGEMASK)) >>
                                                12) -
                               1);
        }
    }
    if (IsClass(window, PROGRESS_CLASSA)) {
        PBRANGE range = {};
        // The message's return value holds just one limit; the structure receives both.
        SendMessageA(window, PBM_GETRANGE, 0, reinterpret_cast<LPARAM>(&range));
        s.lower = range.iLow;
        s.upper = range.iHigh;
        s.position = static_cast<int>(SendMessageA(window, PBM_GETPOS, 0, 0));
    }
    return s;
}

DialogState ReadDialog(WindowHandle dialog) {
    DialogState s;
    HWND window = Hwnd(dialog);
    if (!window || !IsWindow(window))
        return s;
    // The dialog's user slot holds its Dialog object. While the slot is null the template id stays
    // 0.
    if (Dialog* object = reinterpret_cast<Dialog*>(GetWindowLongPtrA(window, DWLP_USER)))
        s.templateId = object->TemplateId();
    s.title = Text(window);
    s.visible = IsWindowVisible(window) != FALSE;
    // The walk goes down the Z order. New child windows are put at its bottom, so this is the
    // order of creation as long as no control is restacked.
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        s.controls.push_back(ReadControl(Handle(child)));
    return s;
}

unsigned ClassCursor(WindowHandle dialog, const std::string& className) {
    if (!dialog)
        return 0;
    // The class cursor as a window of that class sees it, found among the
    // program's cursor resources (the loader gives one handle per resource).
    for (HWND child = GetWindow(Hwnd(dialog), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsClass(child, className.c_str()))
            continue;
        // All windows of a class share its cursor, so the first child of the class is enough. A
        // cursor that isn't among the program's resources, such as a system one, leaves the id 0.
        CursorSearch search = {reinterpret_cast<HCURSOR>(GetClassLongPtrA(child, GCLP_HCURSOR)), 0};
        // The enumeration reports failure when FindCursor stops it; the id tells.
        EnumResourceNamesA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(12), FindCursor, // RT_GROUP_CURSOR
                           reinterpret_cast<LONG_PTR>(&search));
        return search.id;
    }
    return 0;
}

int Redraws(WindowHandle control) {
    auto it = paints.find(Hwnd(control));
    return control && it != paints.end() ? it->second : 0;
}

namespace {
// Carried through the enumeration's lParam: owner and toolId go in, the text comes out.
struct TipSearch {
    HWND owner;
    unsigned toolId;
    std::string text;
    bool found;
};

// A tool tip's owner is the top-level window of the control that made it, so
// every tool tip of the thread is asked for the control's tool.
BOOL CALLBACK FindTip(HWND window, LPARAM lParam) {
    TipSearch* search = reinterpret_cast<TipSearch*>(lParam);
    if (!IsClass(window, TOOLTIPS_CLASSA))
        return TRUE;
    char text[1024] = {};
    TOOLINFOA info = {};
    // The size of the structure's first version is accepted by older and newer comctl32 alike.
    info.cbSize = TTTOOLINFOA_V1_SIZE;
    // A tool is known by the pair of window and id, so both must equal what it was added with.
    info.hwnd = search->owner;
    info.uId = search->toolId;
    // With lpszText still null this only asks whether the tip has the tool. TTM_GETTEXTA alone
    // couldn't tell a missing tool from one with an empty text.
    if (!SendMessageA(window, TTM_GETTOOLINFOA, 0, reinterpret_cast<LPARAM>(&info)))
        return TRUE;
    info.lpszText = text;
    SendMessageA(window, TTM_GETTEXTA, sizeof text, reinterpret_cast<LPARAM>(&info));
    search->text = text;
    search->found = true;
    return FALSE;
}
} // namespace

std::string ToolTipText(WindowHandle owner, unsigned toolId) {
    if (!owner)
        return std::string();
    TipSearch search = {Hwnd(owner), toolId, std::string(), false};
    // Enumerates the thread's top-level windows, which include tool tips because they are popups.
    // It ends early when FindTip returns FALSE, so its result says nothing about an error.
    EnumThreadWindows(GetCurrentThreadId(), FindTip, reinterpret_cast<LPARAM>(&search));
    return search.text;
}

} // namespace driverside
} // namespace window
