// The test driver on the terminal side: actions are the window system's user
// actions, states are read from the windows in memory.
#include <algorithm>
#include <map>

#include "TestDriverSide.h"
#include "window/terminal/WindowSystem.h"

namespace window {
namespace driverside {

using terminal::WindowSystem;

WindowHandle TopDialog() {
    return WindowSystem::Get().TopDialog();
}

// Only direct children are looked at, and the first with the id wins. A dialog that is no longer
// alive is treated like a null one, so its children are not read.
WindowHandle Item(WindowHandle dialog, int id) {
    if (!dialog || !dialog->alive)
        return nullptr;
    for (NativeWindow* child : dialog->children)
        if (child->id == id)
            return child;
    return nullptr;
}

bool Click(WindowHandle control) {
    return WindowSystem::Get().Click(control);
}
bool ToggleCheck(WindowHandle list, int row) {
    return WindowSystem::Get().ToggleCheck(list, row);
}
bool SelectRow(WindowHandle list, int row) {
    return WindowSystem::Get().SelectRow(list, row);
}
bool MoveMouse(WindowHandle control, Point client) {
    return WindowSystem::Get().MouseMove(control, client);
}
int Pump() {
    return WindowSystem::Get().DrainQueue();
}

namespace {

// The repaints of each window while a driver lives.
thread_local std::map<WindowHandle, int> paints;

// The map makes a missing entry with 0, so a window's first repaint leaves 1.
void CountPaint(NativeWindow* window) {
    ++paints[window];
}

} // namespace

// The terminal's own pump runs the actions; the window system's paint hook
// counts repaints.
void Install() {
    // Counts start from zero for each driver; the ones a former driver left on this thread would
    // add to them.
    paints.clear();
    WindowSystem::Get().paintHook = &CountPaint;
}
void Uninstall() {
    // The hook goes first, so no repaint can put an entry into the emptied map.
    WindowSystem::Get().paintHook = nullptr;
    paints.clear();
}

ControlState ReadControl(WindowHandle w) {
    ControlState s;
    if (!w || !w->alive)
        return s;
    s.exists = true;
    s.id = w->id;
    s.className = w->className;
    s.text = w->text;
    s.enabled = w->enabled;
    s.visible = w->visible;
    s.style = w->style;
    if (w->parent) {
        // Focus is kept per parent window. The lookup uses find, since indexing would add an entry
        // just by reading; a window without a parent keeps focused false.
        auto focus = WindowSystem::Get().focus.find(w->parent);
        s.focused = focus != WindowSystem::Get().focus.end() && focus->second == w;
    }
    s.rect = w->rect;
    s.underlined = w->underlined;
    s.extendedStyle = w->extendedStyle;
    for (const ListColumnState& c : w->columns) {
        s.headings.push_back(c.heading);
        s.columnWidths.push_back(c.width);
    }
    for (const ListRowState& r : w->rows) {
        std::vector<std::string> cells = r.cells;
        // Short rows are padded with empty cells: one cell under three columns becomes three. A
        // row with more cells than columns keeps them all.
        cells.resize(std::max(cells.size(), w->columns.size()));
        s.cells.push_back(cells);
        // The state image index sits above the low 12 bits: 0x2000 gives 2 and so 1 (checked),
        // 0x1000 gives 0 (unchecked), and no image gives -1.
        s.checks.push_back(static_cast<int>((r.state & kLvisStateImageMask) >> 12) - 1);
        // One tip is added per row, so the count before adding is this row's index.
        const std::size_t row = s.tips.size();
        // The window's tip list may be shorter than its rows; the rest read as empty.
        s.tips.push_back(row < w->rowTips.size() ? w->rowTips[row] : std::string());
        s.pointerTips.emplace_back(); // no pointer tips in the terminal
        // The first focused row is kept, should several carry the flag.
        if ((r.state & kLvisFocused) && s.focusedRow < 0)
            s.focusedRow = static_cast<int>(row);
    }
    s.lower = w->lower;
    s.upper = w->upper;
    s.position = w->position;
    return s;
}

DialogState ReadDialog(WindowHandle dialog) {
    DialogState s;
    if (!dialog || !dialog->alive)
        return s;
    s.templateId = dialog->templateId;
    s.title = dialog->text;
    s.visible = dialog->visible;
    for (NativeWindow* child : dialog->children)
        s.controls.push_back(ReadControl(child));
    return s;
}

unsigned ClassCursor(WindowHandle, const std::string& className) {
    auto& cursors = WindowSystem::Get().classCursors;
    auto it = cursors.find(className);
    return it == cursors.end() ? 0 : it->second;
}

// Zero also stands for a window that is gone, even if its count is still in the map.
int Redraws(WindowHandle control) {
    auto it = paints.find(control);
    return control && control->alive && it != paints.end() ? it->second : 0;
}

// An empty result means either that the tool is missing or that its text is empty.
std::string ToolTipText(WindowHandle owner, unsigned toolId) {
    for (NativeWindow* w : WindowSystem::Get().TopLevel())
        if (w->alive && w->owner == owner)
            for (const ToolState& tool : w->tools)
                if (tool.id == toolId)
                    return tool.text;
    return std::string();
}

} // namespace driverside
} // namespace window
