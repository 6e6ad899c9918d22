#include "window/terminal/ControlKind.h"

#include <algorithm>
#include <vector>

namespace window {
namespace terminal {

namespace {

constexpr int kNoNotification = -1;

bool Always(const NativeWindow&) {
    return true;
}
bool Never(const NativeWindow&) {
    return false;
}

int NotPressed(const NativeWindow&) {
    return kNoNotification;
}
int ButtonPressed(const NativeWindow&) {
    return kBnClicked;
}
// A static text answers presses only with SS_NOTIFY (the link).
bool StaticTakesFocus(const NativeWindow& control) {
    return (control.style & kSsNotify) != 0;
}
int StaticPressed(const NativeWindow& control) {
    return (control.style & kSsNotify) ? kStnClicked : kNoNotification;
}

bool NoKey(NativeWindow&, Key) {
    return false;
}
// Space and Enter press the control.
bool PressKey(NativeWindow& control, Key key) {
    if (key != Key::Space && key != Key::Enter)
        return false;
    WindowSystem::Get().Click(&control);
    return true;
}
void PressClick(NativeWindow& control, const Area&, int, int, int) {
    WindowSystem::Get().Click(&control);
}

// Up and Down move the current row, Space toggles its check box; Enter is
// the dialog's (the default button).
bool ListKey(NativeWindow& list, Key key) {
    WindowSystem& system = WindowSystem::Get();
    switch (key) {
    case Key::Up:
    case Key::Down: {
        if (list.rows.empty())
            return false;
        // From the row shown as current (the first before any is, so Down
        // from there goes on to the second).
        const int last = static_cast<int>(list.rows.size()) - 1;
        system.SelectRow(&list, std::clamp(ShownRow(list) + (key == Key::Up ? -1 : 1), 0, last));
        return true;
    }
    case Key::Space: {
        const int row = ShownRow(list);
        if (row >= 0) {
            system.SelectRow(&list, row);
            system.ToggleCheck(&list, row);
        }
        return true;
    }
    default:
        return false;
    }
}

// A click makes its row current, and on the check box toggles it.
void ListClick(NativeWindow& list, const Area& area, int listTop, int y, int x) {
    WindowSystem& system = WindowSystem::Get();
    const ListLayout l = LayOutList(list, area, listTop);
    const int row = l.RowAt(y, static_cast<int>(list.rows.size()));
    if (row < 0)
        return;
    system.SelectRow(&list, row);
    if (l.prefix > 0 && x < l.inner.x + l.prefix - 1)
        system.ToggleCheck(&list, row);
}

// `text` cut to `width` cells (marked), then blanks to the full width.
void PutCell(Painter& painter, int y, int x, const std::u32string& text, int width, unsigned look) {
    if (width <= 0)
        return;
    std::u32string shown = Fit(text, width);
    shown.append(static_cast<std::size_t>(std::max(0, width - Cells(shown))), U' ');
    painter.Put(y, x, shown, width, look);
}

// Wrapped to its cells, aligned as its style says; the link underlined (in
// its colour unless it has the focus), the focus reversed.
void DrawText(Painter& painter, const NativeWindow& c, const Area& a, bool focused, int&) {
    std::vector<std::u32string> lines = Wrap(Decode(c.text), a.width);
    KeepLines(lines, static_cast<std::size_t>(a.height), a.width);
    unsigned look = c.underlined ? kUnderline : kPlain;
    if (focused)
        look |= kReverse;
    else if (c.underlined)
        look |= kLinkColour;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int cells = Cells(lines[i]);
        int x = a.x;
        if (c.style & kSsRight)
            x = a.x + std::max(0, a.width - cells);
        else if (c.style & kSsCenter)
            x = a.x + std::max(0, (a.width - cells) / 2);
        painter.Put(a.y + static_cast<int>(i), x, lines[i], a.width, look);
    }
}

// "[ label ]" on the middle line: the default button bold, a disabled one dim.
void DrawButton(Painter& painter, const NativeWindow& c, const Area& a, bool focused, int&) {
    const std::u32string shown = U"[ " + Fit(Decode(c.text), std::max(1, a.width - 4)) + U" ]";
    unsigned look = focused ? kReverse : kPlain;
    if (!c.enabled)
        look |= kDim;
    if ((c.style & 0xF) == kBsDefPushButton)
        look |= kBold;
    painter.Put(a.y + a.height / 2, a.x + std::max(0, (a.width - Cells(shown)) / 2), shown, a.width, look);
}

// "[####    ]" on the middle line.
void DrawProgress(Painter& painter, const NativeWindow& c, const Area& a, bool, int&) {
    const int inner = std::max(0, a.width - 2);
    const long span = static_cast<long>(c.upper) - c.lower;
    int filled = span > 0 ? static_cast<int>((static_cast<long>(c.position) - c.lower) * inner / span) : 0;
    filled = std::clamp(filled, 0, inner);
    const int y = a.y + a.height / 2;
    painter.Put(y, a.x, U"[", 1);
    painter.Put(y, a.x + 1 + filled, std::u32string(inner - filled, U' '), inner - filled);
    if (filled > 0)
        painter.Put(y, a.x + 1, std::u32string(filled, U'#'), filled, kBold | kBarColour);
    painter.Put(y, a.x + 1 + inner, U"]", 1);
}

// Headings, the rows that fit with their check boxes, and the current row's
// cut texts below them. The focused list shows its current row reversed, a
// selected row is bold.
void DrawList(Painter& painter, const NativeWindow& c, const Area& box, bool focused, int& listTop) {
    if ((c.style & kWsBorder) && box.width > 2 && box.height > 2)
        painter.Frame(box, U"");
    const ListLayout l = LayOutList(c, box, listTop);
    listTop = l.top;
    for (std::size_t i = 0; i < l.columns.size() && i < c.columns.size(); ++i)
        painter.Put(l.headingY, l.columns[i].x, Fit(Decode(c.columns[i].heading), l.columns[i].room),
                    l.columns[i].room, kBold);
    const bool checks = l.prefix > 0;
    const int shown = ShownRow(c);
    for (int i = 0; i < l.rows.height && l.top + i < static_cast<int>(c.rows.size()); ++i) {
        const int index = l.top + i;
        const ListRowState& row = c.rows[index];
        const int y = l.rows.y + i;
        const bool selected = (row.state & kLvisSelected) != 0;
        const unsigned look = index == shown && focused ? kReverse : (selected ? kBold : kPlain);
        if (checks) {
            const unsigned image = (row.state & kLvisStateImageMask) >> 12;
            painter.Put(y, l.inner.x, image == 2 ? U"[x] " : (image == 1 ? U"[ ] " : U"    "), l.prefix,
                        look);
        }
        for (std::size_t col = 0; col < l.columns.size(); ++col) {
            const ListColumnCells& cell = l.columns[col];
            const std::u32string text = col < row.cells.size() ? Decode(row.cells[col]) : std::u32string();
            PutCell(painter, y, cell.x, text, cell.room, look);
            if (cell.width > cell.room)
                painter.Put(y, cell.x + cell.room, U" ", cell.width - cell.room, look);
        }
    }
    for (std::size_t i = 0; i < l.detailLines.size(); ++i)
        painter.Put(l.detail.y + static_cast<int>(i), l.detail.x, l.detailLines[i], l.detail.width, kDim);
}

const ControlKind kKinds[] = {
    {"Button", kFitsLabel, true, Always, ButtonPressed, PressKey, PressClick, DrawButton},
    {"Static", kFitsText | kGrowsAcross, false, StaticTakesFocus, StaticPressed, PressKey, PressClick,
     DrawText},
    {"SysListView32", kGrowsAcross | kGrowsDown, false, Always, NotPressed, ListKey, ListClick, DrawList},
    {"msctls_progress32", kGrowsAcross, false, Never, NotPressed, NoKey, PressClick, DrawProgress},
};

const ControlKind kUnknown = {"", kKeepsCells, false, Never, NotPressed, NoKey, PressClick, DrawText};

} // namespace

const ControlKind& KindOf(const std::string& className) {
    for (const ControlKind& kind : kKinds)
        if (className == kind.className)
            return kind;
    return kUnknown;
}

} // namespace terminal
} // namespace window
