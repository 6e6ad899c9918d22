// The controls of the Windows side: one message each, as comctl32 defines it.
#include "window/win32/Win32.h"

#include <map>
#include <string>
#include <vector>

#include "window/ListView.h"
#include "window/ProgressBar.h"
#include "window/ToolTip.h"

namespace window {

using win32::Hwnd;

namespace {

// Without a window nothing is sent and the result is 0, which the methods below return as 0 or
// false.
LRESULT Send(WindowHandle window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return window ? SendMessageA(Hwnd(window), message, wParam, lParam) : 0;
}

// The result borrows the text of `item`, so it must be used while `item` lives unchanged. The
// const_cast is needed because the same structure also serves for reading; the insert and set
// messages only read the text. Which fields count is decided by the mask.
LVITEMA ToNative(const ListItem& item) {
    LVITEMA native = {};
    native.mask = item.mask;
    native.iItem = item.item;
    native.iSubItem = item.subItem;
    native.pszText = const_cast<char*>(item.text.c_str());
    native.iImage = item.image;
    native.state = item.state;
    native.stateMask = item.stateMask;
    return native;
}

} // namespace

// List view.

unsigned ListView::GetExtendedStyle() const {
    return static_cast<unsigned>(Send(handle, LVM_GETEXTENDEDLISTVIEWSTYLE));
}

// Only the bits in `mask` change, so a single style can be set without reading the others first. A
// mask of 0 is special to Windows: the whole of `style` is then applied.
void ListView::SetExtendedStyle(unsigned mask, unsigned style) {
    Send(handle, LVM_SETEXTENDEDLISTVIEWSTYLE, mask, style);
}

int ListView::GetStringWidth(const std::string& text) const {
    return static_cast<int>(Send(handle, LVM_GETSTRINGWIDTHA, 0, reinterpret_cast<LPARAM>(text.c_str())));
}

int ListView::InsertColumn(int index, const ListColumn& column) {
    LVCOLUMNA native = {};
    native.mask = column.mask;
    native.fmt = column.format;
    native.cx = column.width;
    native.pszText = const_cast<char*>(column.text.c_str());
    native.iSubItem = column.subItem;
    return static_cast<int>(Send(handle, LVM_INSERTCOLUMNA, index, reinterpret_cast<LPARAM>(&native)));
}

bool ListView::SetColumnWidth(int column, int width) {
    // Only the low 16 bits of the width are sent, as the ListView_SetColumnWidth macro does: 120
    // stays 120, and LVSCW_AUTOSIZE (-1) goes as 0xFFFF.
    return Send(handle, LVM_SETCOLUMNWIDTH, column, MAKELPARAM(width, 0)) != 0;
}

int ListView::GetColumnWidth(int column) const {
    return static_cast<int>(Send(handle, LVM_GETCOLUMNWIDTH, column));
}

// Returns the index the list chose, which in a sorted list can differ from item.item.
int ListView::InsertItem(const ListItem& item) {
    LVITEMA native = ToNative(item);
    return static_cast<int>(Send(handle, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&native)));
}

bool ListView::SetItem(const ListItem& item) {
    LVITEMA native = ToNative(item);
    return Send(handle, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&native)) != 0;
}

bool ListView::SetItemText(int item, int subItem, const std::string& text) {
    // This message takes the row from wParam and reads just the column and the text, so no mask is
    // set.
    LVITEMA native = {};
    native.iSubItem = subItem;
    native.pszText = const_cast<char*>(text.c_str());
    return Send(handle, LVM_SETITEMTEXTA, item, reinterpret_cast<LPARAM>(&native)) != 0;
}

int win32::ListColumnCount(HWND list) {
    // The columns are counted in the list's header control; a list without a header has 0.
    HWND header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
    return header ? static_cast<int>(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

std::string win32::ListHeading(HWND list, int column) {
    // Zeroed, so that a column that doesn't exist gives an empty string; headings are cut at 1023
    // characters.
    char heading[1024] = {};
    LVCOLUMNA native = {};
    native.mask = LVCF_TEXT;
    native.pszText = heading;
    native.cchTextMax = sizeof heading;
    SendMessageA(list, LVM_GETCOLUMNA, column, reinterpret_cast<LPARAM>(&native));
    return heading;
}

std::string win32::ListCellText(HWND list, int item, int column) {
    // An unknown row or column leaves the buffer empty. At most 1023 characters come back, so
    // longer cells are cut.
    char buffer[1024] = {};
    LVITEMA native = {};
    native.iSubItem = column;
    native.pszText = buffer;
    native.cchTextMax = sizeof buffer;
    SendMessageA(list, LVM_GETITEMTEXTA, item, reinterpret_cast<LPARAM>(&native));
    return buffer;
}

std::string ListView::GetItemText(int item, int subItem) const {
    return win32::ListCellText(win32::Hwnd(handle), item, subItem);
}

namespace {

// The rows' tips of each list view, by window.
std::map<HWND, std::vector<std::string>>& ListTips() {
    // Built at the first use. Entries are keyed by window handle, and Windows may give the handle
    // of a destroyed window to a new one, so a list's entry must be erased through ForgetListTips
    // when the list goes.
    static std::map<HWND, std::vector<std::string>> tips;
    return tips;
}

} // namespace

// Null stands for an unknown list, a row out of range and an empty tip alike. The pointer leads
// into the stored tips, so it is good only until the list's tips are changed or forgotten; copy
// the text to keep it.
const std::string* win32::ListItemTip(HWND list, int item) {
    auto found = ListTips().find(list);
    if (found == ListTips().end() || item < 0 || item >= static_cast<int>(found->second.size()) ||
        found->second[item].empty())
        return nullptr;
    return &found->second[item];
}

// Puts the row's own tip first, then a line "heading: text" for each cell too wide for its column.
// A row with no tip and no cut cell gives an empty string.
std::string win32::ListPointerTip(HWND list, int item) {
    const std::string* own = ListItemTip(list, item);
    std::string tip = own ? *own : std::string();
    // The list draws a cell's text inset from the cell's label area on both sides.
    constexpr int kCellMargins = 12;
    const int columns = ListColumnCount(list);
    for (int column = 0; column < columns; ++column) {
        const std::string text = ListCellText(list, item, column);
        if (text.empty())
            continue;
        RECT label = {};
        // This message takes its input in the rectangle it fills: the column in top and the wanted
        // part in left.
        label.top = column;
        label.left = LVIR_LABEL;
        if (!SendMessageA(list, LVM_GETSUBITEMRECT, item, reinterpret_cast<LPARAM>(&label)))
            continue;
        const int needed = static_cast<int>(
            SendMessageA(list, LVM_GETSTRINGWIDTHA, 0, reinterpret_cast<LPARAM>(text.c_str())));
        // The cell is left out when it fits. A text of 90 pixels needs 102, so it fits a label 110
        // wide and is added for one 100 wide.
        if (needed + kCellMargins <= label.right - label.left)
            continue;
        // The line break goes only between parts: the tip "Old" and a cut "Report" under "Name"
        // give "Old", then "Name: Report" on the next line.
        if (!tip.empty())
            tip += "\r\n";
        tip += ListHeading(list, column) + ": " + text;
    }
    return tip;
}

void win32::ForgetListTips(HWND list) {
    ListTips().erase(list);
}

bool ListView::SetItemTip(int item, const std::string& text) {
    // Without a window the count is 0, so this also keeps an entry for a null handle out of the
    // map.
    if (item < 0 || item >= GetItemCount())
        return false;
    HWND list = win32::Hwnd(handle);
    std::vector<std::string>& tips = ListTips()[list];
    // Grows only up to the row in question. With two tips stored, setting row 5 makes six; rows 2
    // to 4 are empty, which ListItemTip reports as no tip.
    if (static_cast<int>(tips.size()) <= item)
        tips.resize(static_cast<std::size_t>(item) + 1);
    tips[item] = text;
    // Info tips for the rows' tips and their cut cells.
    SetExtendedStyle(LVS_EX_INFOTIP | LVS_EX_LABELTIP, LVS_EX_INFOTIP | LVS_EX_LABELTIP);
    return true;
}

bool ListView::ShowsTipBelowRows() const {
    return false;
}

std::string ListView::GetItemTip(int item) const {
    const std::string* tip = win32::ListItemTip(win32::Hwnd(handle), item);
    return tip ? *tip : std::string();
}

int ListView::GetItemCount() const {
    return static_cast<int>(Send(handle, LVM_GETITEMCOUNT));
}
bool ListView::DeleteAllItems() {
    // Tips are stored by row number, so ones left behind would show up on the rows inserted next.
    win32::ForgetListTips(win32::Hwnd(handle));
    return Send(handle, LVM_DELETEALLITEMS) != 0;
}

unsigned ListView::GetItemState(int item, unsigned mask) const {
    return static_cast<unsigned>(Send(handle, LVM_GETITEMSTATE, item, mask));
}

// Only the bits in `mask` change. Row -1 applies the change to every row, as LVM_SETITEMSTATE
// defines it.
bool ListView::SetItemState(int item, unsigned state, unsigned mask) {
    LVITEMA native = {};
    native.state = state;
    native.stateMask = mask;
    return Send(handle, LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&native)) != 0;
}

// Progress bar.

void ProgressBar::SetRange16(unsigned short lower, unsigned short upper) {
    // Both limits travel in one lParam, 16 bits each, so they end at 65535; SetRange32 takes the
    // full int range.
    Send(handle, PBM_SETRANGE, 0, MAKELPARAM(lower, upper));
}

void ProgressBar::SetRange32(int lower, int upper) {
    Send(handle, PBM_SETRANGE32, lower, upper);
}

// Both limits come back as 0 when there is no window, since the structure starts out zeroed.
void ProgressBar::GetRange(int& lower, int& upper) const {
    PBRANGE range = {};
    Send(handle, PBM_GETRANGE, 0, reinterpret_cast<LPARAM>(&range));
    lower = range.iLow;
    upper = range.iHigh;
}

int ProgressBar::SetPos(int position) {
    // The result is the position before the change, not the new one.
    return static_cast<int>(Send(handle, PBM_SETPOS, position));
}
int ProgressBar::GetPos() const {
    return static_cast<int>(Send(handle, PBM_GETPOS));
}

// Tool tip.

namespace {
// Describes a tool for the tip messages. The window and id together name it, so later calls must
// pass the same pair as AddTool. With no flags set, uId is a plain number and the tip doesn't
// watch the window's mouse by itself. The text is borrowed and must live until the message has
// been sent.
TOOLINFOA Tool(Window& window, unsigned toolId, const std::string& text) {
    TOOLINFOA info = {};
    info.cbSize = TTTOOLINFOA_V1_SIZE;
    info.hwnd = Hwnd(window.Handle());
    info.uId = toolId;
    info.lpszText = const_cast<char*>(text.c_str());
    return info;
}
} // namespace

ToolTip::~ToolTip() {
    DestroyWindow();
}

bool ToolTip::Create(Window& owner) {
    if (!owner.Exists())
        return false;
    // The owner is checked before this, so a call with a missing owner leaves the present tip in
    // place. From here on a failure leaves the object without one.
    DestroyWindow();
    win32::InitControls();
    HWND tip =
        CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, Hwnd(owner.Handle()), nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!tip)
        return false;
    // The tip's own default font has no Japanese glyphs under Wine; the
    // dialog's font (MS Shell Dlg, mapped per language) has.
    HWND dialog = GetParent(Hwnd(owner.Handle()));
    // An owner without a parent is asked for its own font. If the answer is null, the tip keeps
    // its default.
    if (HGDIOBJ font =
            reinterpret_cast<HGDIOBJ>(SendMessageA(dialog ? dialog : Hwnd(owner.Handle()), WM_GETFONT, 0, 0)))
        SendMessageA(tip, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    Attach(win32::Handle(tip));
    return true;
}

bool ToolTip::AddTool(Window& window, unsigned toolId, const Rect& rect, const std::string& text) {
    TOOLINFOA info = Tool(window, toolId, text);
    // The area is in client coordinates of `window`; the text shows while the pointer is inside
    // it.
    info.rect = {rect.left, rect.top, rect.right, rect.bottom};
    return Send(handle, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info)) != 0;
}

void ToolTip::UpdateTipText(Window& window, unsigned toolId, const std::string& text) {
    TOOLINFOA info = Tool(window, toolId, text);
    Send(handle, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&info));
}

std::string ToolTip::GetText(Window& window, unsigned toolId) const {
    char buffer[1024] = {};
    // The empty string is a temporary that ends with this statement, so lpszText must be set to
    // the buffer before the message is sent.
    TOOLINFOA info = Tool(window, toolId, std::string());
    info.lpszText = buffer;
    Send(handle, TTM_GETTEXTA, sizeof buffer, reinterpret_cast<LPARAM>(&info));
    return buffer;
}

// The tools are added without TTF_SUBCLASS, so the tip learns of the mouse only from messages
// relayed here. A message with no native one behind it is ignored.
void ToolTip::RelayEvent(const Message& message) {
    if (message.native)
        Send(handle, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(message.native));
}

void ToolTip::DestroyWindow() {
    // The handle and whether the window exists are read before Detach, while the object is still
    // attached to it. The leading :: below reaches the Win32 function; the plain name would call
    // this method again.
    HWND tip = Hwnd(handle);
    bool exists = Exists();
    Detach();
    if (exists)
        ::DestroyWindow(tip);
}

// Fonts and cursors.

Font::~Font() {
    // Windows doesn't take over a font set with WM_SETFONT, so a Font has to outlive its use by
    // the controls it was applied to.
    if (native)
        DeleteObject(static_cast<HFONT>(native));
}

bool Font::CreateUnderlinedFrom(const Window& from) {
    if (!from.Exists())
        return false;
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(Hwnd(from.Handle()), WM_GETFONT, 0, 0));
    // Null means that the window uses the system font; the stock GUI font then serves as the
    // pattern.
    if (!font)
        font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    LOGFONTA logFont = {};
    if (!GetObjectA(font, sizeof logFont, &logFont))
        return false;
    logFont.lfUnderline = 1;
    HFONT made = CreateFontIndirectA(&logFont);
    if (!made)
        return false;
    // The former font is deleted only once the new one exists, so a failure leaves this object as
    // it was. Windows that used the former font need ApplyTo again.
    if (native)
        DeleteObject(static_cast<HFONT>(native));
    native = made;
    return true;
}

void Font::ApplyTo(Window& target) const {
    // Without a font of its own this sends null, which puts the target back to the system font.
    // TRUE makes the target redraw at once.
    if (target.Exists())
        SendMessageA(Hwnd(target.Handle()), WM_SETFONT, reinterpret_cast<WPARAM>(native), TRUE);
}

Size Font::MeasureText(const Window& window, const std::string& text) const {
    if (!window.Exists())
        return Size();
    HWND hwnd = Hwnd(window.Handle());
    HDC dc = GetDC(hwnd);
    // Before a font has been created, the window's own font is measured with.
    HFONT font =
        native ? static_cast<HFONT>(native) : reinterpret_cast<HFONT>(SendMessageA(hwnd, WM_GETFONT, 0, 0));
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    SIZE size = {};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    // The earlier font goes back into the device context before its release, so that ours is no
    // longer selected and can be deleted.
    if (old)
        SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    return {size.cx, size.cy};
}

// Changes the cursor of the whole class, so other windows of the same class in this program show
// it as well. LoadCursorA returns a shared cursor, which must not be destroyed. An id that isn't
// among the program's resources leaves the class unchanged.
bool SetClassCursor(Window& window, unsigned cursorId) {
    if (!window.Exists())
        return false;
    HCURSOR cursor = LoadCursorA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(cursorId));
    if (!cursor)
        return false;
    HWND hwnd = Hwnd(window.Handle());
    SetClassLongPtrA(hwnd, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(cursor));
    return true;
}

} // namespace window
