// The controls of the terminal side: their state lives in the window.
#include <algorithm>

#include "window/ListView.h"
#include "window/ProgressBar.h"
#include "window/ToolTip.h"
#include "window/terminal/WindowSystem.h"

namespace window {

using terminal::WindowSystem;

namespace {
// A wrapper's handle can be null (never attached) or point to a window already marked as
// destroyed. The methods below test both here first, so on such a handle they return an empty or
// failure value, or do nothing.
bool Live(const NativeWindow* w) {
    return w && w->alive;
}
// Dereferences `w` unchecked: callers test Live first and rely on `||` or `&&` stopping there.
int RowCount(const NativeWindow* w) {
    return static_cast<int>(w->rows.size());
}
} // namespace

// List view.

unsigned ListView::GetExtendedStyle() const {
    return Live(handle) ? handle->extendedStyle : 0;
}

void ListView::SetExtendedStyle(unsigned mask, unsigned style) {
    if (!Live(handle))
        return;
    // A mask of 0 means every bit. Otherwise only masked bits change: with old style 0x1, mask 0x4
    // and style 0x24, the result is 0x5, and the 0x20 is dropped because the mask does not cover
    // it.
    unsigned effectiveMask = mask ? mask : ~0u;
    unsigned old = handle->extendedStyle;
    handle->extendedStyle = (old & ~effectiveMask) | (style & effectiveMask);
    // Turning check boxes on gives every row the unchecked image, as the list view does.
    if (!(old & kLvsExCheckBoxes) && (handle->extendedStyle & kLvsExCheckBoxes))
        for (ListRowState& row : handle->rows)
            if (!(row.state & kLvisStateImageMask))
                row.state |= 1u << 12;
}

// Widths are counted in whole character cells and scaled by the cell width, so the result is in
// the same unit as MeasureText's.
int ListView::GetStringWidth(const std::string& text) const {
    return Live(handle) ? terminal::TextCells(text) * terminal::kCellWidth : 0;
}

int ListView::InsertColumn(int index, const ListColumn& column) {
    if (!Live(handle) || index < 0)
        return -1;
    // An index past the end appends the column, so callers must use the returned index, not the
    // one they passed.
    index = std::min(index, static_cast<int>(handle->columns.size()));
    ListColumnState state;
    if (column.mask & kLvcfText)
        state.heading = column.text;
    if (column.mask & kLvcfWidth)
        state.width = column.width;
    if (column.mask & kLvcfFmt)
        state.format = column.format;
    handle->columns.insert(handle->columns.begin() + index, state);
    // Keeps existing texts under their headings: inserting at 1 turns the cells a, b, c into a,
    // blank, b, c. A row with fewer cells than `index` has nothing to shift, since a missing cell
    // reads as empty.
    for (ListRowState& row : handle->rows)
        if (index > 0 && static_cast<int>(row.cells.size()) >= index)
            row.cells.insert(row.cells.begin() + index, std::string());
    return index;
}

bool ListView::SetColumnWidth(int column, int width) {
    if (!Live(handle) || column < 0 || column >= static_cast<int>(handle->columns.size()))
        return false;
    handle->columns[column].width = width;
    return true;
}

int ListView::GetColumnWidth(int column) const {
    if (!Live(handle) || column < 0 || column >= static_cast<int>(handle->columns.size()))
        return 0;
    return handle->columns[column].width;
}

int ListView::InsertItem(const ListItem& item) {
    if (!Live(handle) || item.item < 0 || item.subItem != 0)
        return -1;
    int index = std::min(item.item, RowCount(handle));
    ListRowState row;
    // The first cell is stored even without text, so each inserted row starts with one cell.
    row.cells.push_back((item.mask & kLvifText) ? item.text : std::string());
    if (item.mask & kLvifState)
        row.state = item.state & item.stateMask;
    // State image 1, held in bits 12 to 15, is the unchecked box. A row whose masked state already
    // brings an image, such as 2 for checked, keeps it.
    if ((handle->extendedStyle & kLvsExCheckBoxes) && !(row.state & kLvisStateImageMask))
        row.state |= 1u << 12;
    handle->rows.insert(handle->rows.begin() + index, row);
    // `rowTips` may be shorter than `rows`, as it grows only when a tip is set. Inserting inside
    // it moves later tips along with their rows; past its end nothing needs to move, because a
    // missing tip reads as empty.
    if (index < static_cast<int>(handle->rowTips.size()))
        handle->rowTips.insert(handle->rowTips.begin() + index, std::string());
    return index;
}

bool ListView::SetItem(const ListItem& item) {
    if (!Live(handle) || item.item < 0 || item.item >= RowCount(handle) || item.subItem < 0)
        return false;
    WindowSystem& system = WindowSystem::Get();
    NativeWindow* list = handle;
    if (item.mask & kLvifText) {
        std::vector<std::string>& cells = list->rows[item.item].cells;
        // Cells are created on demand: setting sub-item 3 on a row with one cell adds two blanks
        // and the target.
        if (static_cast<int>(cells.size()) <= item.subItem)
            cells.resize(item.subItem + 1);
        // Writing the same text again sends no notification.
        if (cells[item.subItem] != item.text) {
            cells[item.subItem] = item.text;
            // Only the text changed, so the same state goes out as both old and new. `cells` must
            // not be used after the notification, since a handler may alter the rows.
            unsigned state = list->rows[item.item].state;
            system.NotifyItemChange(list, item.item, item.subItem, state, state, kLvifText);
        }
    }
    // State belongs to the whole row, hence only sub-item 0. The list and the row are checked
    // again because a handler of the text notification may have destroyed or emptied the list.
    if ((item.mask & kLvifState) && item.subItem == 0 && Live(list) && item.item < RowCount(list))
        system.SetItemState(list, item.item, item.state, item.stateMask);
    return true;
}

bool ListView::SetItemText(int item, int subItem, const std::string& text) {
    ListItem li;
    li.mask = kLvifText;
    li.item = item;
    li.subItem = subItem;
    li.text = text;
    return SetItem(li);
}

bool ListView::SetItemTip(int item, const std::string& text) {
    if (!Live(handle) || item < 0 || item >= RowCount(handle))
        return false;
    if (static_cast<int>(handle->rowTips.size()) <= item)
        handle->rowTips.resize(static_cast<std::size_t>(item) + 1);
    handle->rowTips[item] = text;
    return true;
}

bool ListView::ShowsTipBelowRows() const {
    return true;
}

std::string ListView::GetItemTip(int item) const {
    if (!Live(handle) || item < 0 || item >= RowCount(handle))
        return std::string();
    return item < static_cast<int>(handle->rowTips.size()) ? handle->rowTips[item] : std::string();
}

std::string ListView::GetItemText(int item, int subItem) const {
    if (!Live(handle) || item < 0 || item >= RowCount(handle) || subItem < 0)
        return std::string();
    const std::vector<std::string>& cells = handle->rows[item].cells;
    return subItem < static_cast<int>(cells.size()) ? cells[subItem] : std::string();
}

int ListView::GetItemCount() const {
    return Live(handle) ? RowCount(handle) : 0;
}

bool ListView::DeleteAllItems() {
    if (!Live(handle))
        return false;
    handle->rows.clear();
    handle->rowTips.clear();
    return true;
}

unsigned ListView::GetItemState(int item, unsigned mask) const {
    if (!Live(handle) || item < 0 || item >= RowCount(handle))
        return 0;
    return handle->rows[item].state & mask;
}

// Only the upper bound is tested here; a negative item is passed on to the window system as it is.
bool ListView::SetItemState(int item, unsigned state, unsigned mask) {
    if (!Live(handle) || item >= RowCount(handle))
        return false;
    WindowSystem::Get().SetItemState(handle, item, state, mask);
    return true;
}

// Progress bar.

void ProgressBar::SetRange16(unsigned short lower, unsigned short upper) {
    SetRange32(lower, upper);
}

void ProgressBar::SetRange32(int lower, int upper) {
    if (!Live(handle))
        return;
    handle->lower = lower;
    handle->upper = upper;
}

void ProgressBar::GetRange(int& lower, int& upper) const {
    lower = Live(handle) ? handle->lower : 0;
    upper = Live(handle) ? handle->upper : 0;
}

int ProgressBar::SetPos(int position) {
    if (!Live(handle))
        return 0;
    int previous = handle->position;
    // With a range of 0 to 100, 130 is stored as 100 and -5 as 0. The outer max decides last, so a
    // range with its bounds reversed yields the lower bound.
    handle->position = std::max(handle->lower, std::min(position, handle->upper));
    return previous;
}

int ProgressBar::GetPos() const {
    return Live(handle) ? handle->position : 0;
}

// Tool tip.

ToolTip::~ToolTip() {
    // The base destructor only detaches, so the window this object created has to be destroyed
    // here.
    DestroyWindow();
}

bool ToolTip::Create(Window& owner) {
    if (!owner.Exists())
        return false;
    // Calling Create again replaces the earlier tool tip along with its tools. The owner is
    // checked before this, so a failed call leaves the existing one in place.
    DestroyWindow();
    Attach(WindowSystem::Get().CreateToolTip(owner.Handle()));
    return true;
}

bool ToolTip::AddTool(Window& window, unsigned toolId, const Rect& rect, const std::string& text) {
    if (!Live(handle))
        return false;
    // Duplicates are not looked for: if a window and id are added twice, UpdateTipText changes
    // both entries and GetText returns the first.
    handle->tools.push_back({window.Handle(), toolId, rect, text});
    return true;
}

void ToolTip::UpdateTipText(Window& window, unsigned toolId, const std::string& text) {
    if (!Live(handle))
        return;
    for (ToolState& tool : handle->tools)
        if (tool.window == window.Handle() && tool.id == toolId)
            tool.text = text;
}

std::string ToolTip::GetText(Window& window, unsigned toolId) const {
    if (!Live(handle))
        return std::string();
    for (const ToolState& tool : handle->tools)
        if (tool.window == window.Handle() && tool.id == toolId)
            return tool.text;
    return std::string();
}

// The screen shows the tip while its owner has the focus; nothing to relay.
void ToolTip::RelayEvent(const Message&) {}

void ToolTip::DestroyWindow() {
    // Saved before Detach, because the window must still be reachable for Destroy afterwards. It
    // is null when no tool tip was created.
    NativeWindow* w = handle;
    Detach();
    WindowSystem::Get().Destroy(w);
}

// Fonts and cursors.

namespace {
// Only the address matters: a non-null `native` marks a font as made.
int underlineMarker = 0;
}

// `native` is null or points to the static marker, so there is nothing to free.
Font::~Font() = default;

bool Font::CreateUnderlinedFrom(const Window& from) {
    if (!from.Exists())
        return false;
    native = &underlineMarker;
    return true;
}

void Font::ApplyTo(Window& target) const {
    if (Live(target.Handle())) {
        // Applying a font that was never made removes the underline from the target.
        target.Handle()->underlined = native != nullptr;
        WindowSystem::Get().Repaint(target.Handle());
    }
}

Size Font::MeasureText(const Window& window, const std::string& text) const {
    if (!window.Exists())
        return Size();
    return {terminal::TextCells(text) * terminal::kCellWidth, terminal::kCellHeight};
}

bool SetClassCursor(Window& window, unsigned cursorId) {
    if (!window.Exists())
        return false;
    // Keyed by class name, so one entry stands for all windows of the class and a later call
    // replaces it.
    WindowSystem::Get().classCursors[window.Handle()->className] = cursorId;
    return true;
}

} // namespace window
