#include "window/terminal/ScreenLayout.h"

#include <algorithm>
#include <numeric>

#include "platform/ActiveText.h"
#include "platform/MessageBox.h"
#include "window/terminal/ControlKind.h"

namespace window {
namespace terminal {

namespace {

constexpr char32_t kEllipsis = U'\u2026';

bool Fits(const NativeWindow* w, unsigned fitting) {
    return (Kind(*w).fitting & fitting) != 0;
}

// Cells of the widest paragraph of a text.
int WidestLine(const std::u32string& text) {
    int widest = 0, line = 0;
    for (char32_t c : text) {
        if (c == U'\n') {
            widest = std::max(widest, line);
            line = 0;
        } else {
            line += CharCells(c);
        }
    }
    return std::max(widest, line);
}

// Controls whose lines overlap those of `a`.
bool SameLines(const Area& a, const Area& b) {
    return a.y < b.y + b.height && b.y < a.y + a.height;
}

} // namespace

bool Overlap(const Area& p, const Area& q) {
    return p.y < q.y + q.height && q.y < p.y + p.height && p.x < q.x + q.width && q.x < p.x + p.width;
}

std::u32string Decode(const std::string& text) {
    return platform::ActiveToCodePoints(text);
}

std::u32string Fit(const std::u32string& text, int width) {
    if (width <= 0)
        return std::u32string();
    if (Cells(text) <= width)
        return text;
    std::u32string out;
    int used = 0;
    for (char32_t c : text) {
        const int w = CharCells(c);
        if (used + w > width - 1)
            break;
        out.push_back(c);
        used += w;
    }
    out.push_back(kEllipsis);
    return out;
}

std::vector<std::u32string> Wrap(const std::u32string& all, int width) {
    std::vector<std::u32string> lines;
    width = std::max(1, width);
    std::size_t start = 0;
    while (start <= all.size()) {
        std::size_t end = all.find(U'\n', start);
        std::u32string paragraph =
            all.substr(start, end == std::u32string::npos ? std::u32string::npos : end - start);
        do {
            int used = 0;
            std::size_t cut = 0;
            std::size_t lastBlank = std::u32string::npos;
            while (cut < paragraph.size() && used + CharCells(paragraph[cut]) <= width) {
                if (paragraph[cut] == U' ')
                    lastBlank = cut;
                used += CharCells(paragraph[cut]);
                ++cut;
            }
            if (cut < paragraph.size() && lastBlank != std::u32string::npos && lastBlank > 0)
                cut = lastBlank + 1;
            if (cut == 0 && !paragraph.empty())
                cut = 1;
            lines.push_back(paragraph.substr(0, cut));
            paragraph.erase(0, cut);
        } while (!paragraph.empty());
        if (end == std::u32string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

void KeepLines(std::vector<std::u32string>& lines, std::size_t most, int width) {
    if (lines.size() <= most)
        return;
    lines.resize(most);
    if (lines.empty())
        return;
    // Blanks to the full width make Fit cut, so the mark shows even on a short line.
    lines.back() =
        Fit(lines.back() + std::u32string(static_cast<std::size_t>(std::max(0, width)), U' '), width);
}

const Area* DialogLayout::Find(const NativeWindow* control) const {
    for (const PlacedControl& p : controls)
        if (p.control == control)
            return &p.area;
    return nullptr;
}

namespace {

// A button is "[ label ]": it keeps its centre, and buttons on the same lines
// keep their order with a blank between them, inside the frame.
void FitButtons(std::vector<PlacedControl>& placed, const Area& frame) {
    const int left = frame.x + 1;
    const int right = frame.x + frame.width - 1;
    std::vector<Area*> buttons;
    for (PlacedControl& p : placed) {
        if (!Fits(p.control, kFitsLabel))
            continue;
        const int centre = p.area.x + p.area.width / 2;
        p.area.width = std::min(TextCells(p.control->text) + 4, right - left);
        p.area.x = std::clamp(centre - p.area.width / 2, left, right - p.area.width);
        buttons.push_back(&p.area);
    }
    std::stable_sort(buttons.begin(), buttons.end(),
                     [](const Area* a, const Area* b) { return a->x < b->x; });
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        std::vector<Area*> row;
        for (Area* b : buttons)
            if (b != buttons[i] && SameLines(*b, *buttons[i]) && b->x < buttons[i]->x)
                row.push_back(b);
        for (Area* before : row)
            buttons[i]->x = std::max(buttons[i]->x, before->x + before->width + 1);
    }
    // Pushed past the frame: the whole row moves left.
    for (Area* last : buttons) {
        const int over = last->x + last->width - right;
        if (over <= 0)
            continue;
        for (Area* b : buttons)
            if (SameLines(*b, *last))
                b->x = std::max(left, b->x - over);
    }
}

// A left-aligned static whose longest line is wider than its cells widens to
// the right, up to one blank before the next control on its lines or the frame.
void WidenTexts(std::vector<PlacedControl>& placed, const Area& frame) {
    for (PlacedControl& p : placed) {
        NativeWindow* c = p.control;
        if (!Fits(c, kFitsText) || (c->style & (kSsCenter | kSsRight)))
            continue;
        Area& a = p.area;
        const int needed = WidestLine(Decode(c->text));
        if (needed <= a.width)
            continue;
        int limit = frame.x + frame.width - 1;
        for (const PlacedControl& other : placed)
            if (other.control != c && SameLines(other.area, a) && other.area.x >= a.x + a.width)
                limit = std::min(limit, other.area.x - 1);
        a.width = std::max(a.width, std::min(needed, limit - a.x));
    }
}

// Cells are coarser than pixels, so a text that fits its control on Windows
// may wrap to more lines here. Such a text grows downwards into lines of the
// dialog that no other control takes.
void GrowTexts(std::vector<PlacedControl>& placed, const Area& frame) {
    for (PlacedControl& p : placed) {
        if (!Fits(p.control, kFitsText))
            continue;
        Area& a = p.area;
        const int needed = static_cast<int>(Wrap(Decode(p.control->text), a.width).size());
        while (a.height < needed && a.y + a.height < frame.y + frame.height - 1) {
            const Area line{a.y + a.height, a.x, 1, a.width};
            bool taken = false;
            for (const PlacedControl& other : placed)
                if (other.control != p.control && Overlap(line, other.area))
                    taken = true;
            if (taken)
                break;
            ++a.height;
        }
    }
}

// A screen larger than the template: the dialog, sized to the template in
// `natural`, is `extraX` columns wider and `extraY` lines taller. A control
// that grows across and spans the middle takes the extra columns, one wholly
// right of the middle moves right; the controls that grow down share the
// extra lines, and those below one move down by its share.
void Grow(std::vector<PlacedControl>& placed, const Area& natural, int extraX, int extraY) {
    const int middle = natural.x + natural.width / 2;
    std::vector<const PlacedControl*> growers;
    for (const PlacedControl& p : placed)
        if (Fits(p.control, kGrowsDown))
            growers.push_back(&p);
    const int count = static_cast<int>(growers.size());
    // Each grower's share, and the line below it as the template has it.
    std::vector<int> share(growers.size()), bottom(growers.size());
    for (int i = 0; i < count; ++i) {
        share[i] = extraY / count + (i < extraY % count ? 1 : 0);
        bottom[i] = growers[i]->area.y + growers[i]->area.height;
    }
    std::vector<Area> grown;
    for (const PlacedControl& p : placed) {
        Area a = p.area;
        if (Fits(p.control, kGrowsAcross) && a.x < middle && a.x + a.width > middle)
            a.width += extraX;
        else if (a.x >= middle)
            a.x += extraX;
        for (int i = 0; i < count; ++i) {
            if (growers[i] == &p)
                a.height += share[i];
            else if (p.area.y >= bottom[i])
                a.y += share[i];
        }
        grown.push_back(a);
    }
    for (std::size_t i = 0; i < placed.size(); ++i)
        placed[i].area = grown[i];
}

} // namespace

DialogLayout LayOutDialog(const NativeWindow& dialog, int lines, int columns) {
    DialogLayout layout;
    layout.dialog = const_cast<NativeWindow*>(&dialog);
    // Dialog pixels to cells, scaled down to fit the screen with the frame.
    const int cellsX = std::max(1, dialog.rect.Width() / kCellWidth);
    const int cellsY = std::max(1, dialog.rect.Height() / kCellHeight);
    const double sx = std::clamp((columns - 2) / static_cast<double>(cellsX), 0.0, 1.0);
    const double sy = std::clamp((lines - 2) / static_cast<double>(cellsY), 0.0, 1.0);
    const int width = static_cast<int>(cellsX * sx) + 2;
    const int height = static_cast<int>(cellsY * sy) + 2;
    // A dialog with a control that grows down (a list) grows to a larger screen.
    bool grows = false;
    for (const NativeWindow* c : dialog.children)
        if (c->alive && c->visible && Fits(c, kGrowsDown))
            grows = true;
    const int extraX = grows ? std::max(0, columns - width) : 0;
    const int extraY = grows ? std::max(0, lines - height) : 0;
    const Area frame{std::max(0, (lines - height - extraY) / 2), std::max(0, (columns - width - extraX) / 2),
                     height + extraY, width + extraX};
    // The controls are placed in the template's size, then grown.
    const Area natural{frame.y, frame.x, height, width};
    layout.frame = frame;
    for (NativeWindow* c : dialog.children) {
        if (!c->alive || !c->visible)
            continue;
        Area a;
        a.x = frame.x + 1 + static_cast<int>(c->rect.left / kCellWidth * sx);
        a.y = frame.y + 1 + static_cast<int>(c->rect.top / kCellHeight * sy);
        a.width = std::max(1, static_cast<int>(c->rect.Width() / kCellWidth * sx));
        a.height = std::max(1, static_cast<int>(c->rect.Height() / kCellHeight * sy + 0.5));
        a.width = std::min(a.width, natural.x + natural.width - 1 - a.x);
        a.height = std::min(a.height, natural.y + natural.height - 1 - a.y);
        if (a.width <= 0 || a.height <= 0)
            continue;
        layout.controls.push_back({c, a});
    }
    Grow(layout.controls, natural, extraX, extraY);
    // Rounding to cells (and a template that overlaps its next control by a
    // unit) must not put two controls on one line: the upper one gives way.
    for (PlacedControl& upper : layout.controls)
        for (const PlacedControl& lower : layout.controls)
            if (lower.area.y > upper.area.y && Overlap(upper.area, lower.area))
                upper.area.height = lower.area.y - upper.area.y;
    FitButtons(layout.controls, frame);
    WidenTexts(layout.controls, frame);
    GrowTexts(layout.controls, frame);
    return layout;
}

int ShownRow(const NativeWindow& list) {
    const int count = static_cast<int>(list.rows.size());
    for (int r = 0; r < count; ++r)
        if (list.rows[r].state & kLvisFocused)
            return r;
    for (int r = 0; r < count; ++r)
        if (list.rows[r].state & kLvisSelected)
            return r;
    return count > 0 ? 0 : -1;
}

std::vector<int> ColumnCells(const std::vector<ListColumnState>& columns, int width) {
    const std::size_t n = columns.size();
    std::vector<int> cells(n, 0);
    if (n == 0 || width <= 0)
        return cells;
    std::vector<int> minimum(n), weight(n);
    for (std::size_t i = 0; i < n; ++i) {
        minimum[i] = TextCells(columns[i].heading) + (i + 1 < n ? 1 : 0);
        weight[i] = std::max(1, columns[i].width);
    }
    std::vector<bool> atMinimum(n, false);
    if (std::accumulate(minimum.begin(), minimum.end(), 0) <= width) {
        // Columns whose share is below their minimum get the minimum; the
        // others share the rest, until no share falls below its minimum.
        for (bool changed = true; changed;) {
            changed = false;
            long rest = width, restWeight = 0;
            for (std::size_t i = 0; i < n; ++i) {
                if (atMinimum[i])
                    rest -= minimum[i];
                else
                    restWeight += weight[i];
            }
            for (std::size_t i = 0; i < n; ++i) {
                if (atMinimum[i])
                    cells[i] = minimum[i];
                else
                    cells[i] = static_cast<int>(rest * weight[i] / std::max(1L, restWeight));
                if (!atMinimum[i] && cells[i] < minimum[i]) {
                    atMinimum[i] = true;
                    changed = true;
                }
            }
        }
    } else {
        const long total = std::accumulate(weight.begin(), weight.end(), 0L);
        for (std::size_t i = 0; i < n; ++i)
            cells[i] = static_cast<int>(width * static_cast<long>(weight[i]) / total);
    }
    cells[n - 1] = width - std::accumulate(cells.begin(), cells.end() - 1, 0);
    return cells;
}

int ListLayout::RowAt(int y, int rowCount) const {
    if (y < rows.y || y >= rows.y + rows.height)
        return -1;
    const int row = top + y - rows.y;
    return row < rowCount ? row : -1;
}

ListLayout LayOutList(const NativeWindow& list, const Area& box, int top) {
    ListLayout l;
    l.inner = box;
    if ((list.style & kWsBorder) && box.width > 2 && box.height > 2)
        l.inner = {box.y + 1, box.x + 1, box.height - 2, box.width - 2};
    const Area& inner = l.inner;
    l.prefix = (list.extendedStyle & kLvsExCheckBoxes) && inner.width > 4 ? 4 : 0;
    const std::vector<int> widths = ColumnCells(list.columns, inner.width - l.prefix);
    int x = inner.x + l.prefix;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        const bool last = i + 1 == widths.size();
        l.columns.push_back({x, widths[i], last ? widths[i] : std::max(0, widths[i] - 1)});
        x += widths[i];
    }
    l.headingY = inner.y;
    const int below = std::max(0, inner.height - 1);

    // The current row's texts that its cells cut, whole: each on the line
    // of the one before when both fit, else on a line of its own.
    const int shown = ShownRow(list);
    std::vector<std::u32string> lines;
    if (shown >= 0) {
        const ListRowState& row = list.rows[shown];
        for (std::size_t col = 0; col < l.columns.size() && col < row.cells.size(); ++col) {
            const std::u32string text = Decode(row.cells[col]);
            if (Cells(text) <= l.columns[col].room)
                continue;
            if (!lines.empty() && Cells(lines.back()) + 2 + Cells(text) <= inner.width) {
                lines.back() += U"  " + text;
                continue;
            }
            for (std::u32string& line : Wrap(text, inner.width))
                lines.push_back(std::move(line));
        }
        // The row's tip follows its cut texts, always on lines of its own.
        const std::string tip =
            shown < static_cast<int>(list.rowTips.size()) ? list.rowTips[shown] : std::string();
        if (!tip.empty())
            for (std::u32string& line : Wrap(Decode(tip), inner.width))
                lines.push_back(std::move(line));
    }
    if (!lines.empty() && below >= 2) {
        KeepLines(lines, static_cast<std::size_t>(std::max(1, below / 2)), inner.width);
        l.detailLines = lines;
        const int count = static_cast<int>(lines.size());
        l.detail = {inner.y + inner.height - count, inner.x, count, inner.width};
    }
    l.rows = {inner.y + 1, inner.x, below - static_cast<int>(l.detailLines.size()), inner.width};

    const int visible = std::max(1, l.rows.height);
    if (shown >= 0 && shown < top)
        top = shown;
    if (shown >= top + visible)
        top = shown - visible + 1;
    l.top = std::clamp(top, 0, std::max(0, static_cast<int>(list.rows.size()) - visible));
    return l;
}

int MessageBoxLayout::ButtonAt(int y, int x) const {
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i].Contains(y, x))
            return static_cast<int>(i);
    return -1;
}

MessageBoxLayout LayOutMessageBox(const std::u32string& text, const std::u32string& marker,
                                  const std::vector<MessageBoxButton>& buttons, int lines, int columns) {
    MessageBoxLayout m;
    m.marker = marker;
    int buttonsWidth = 0;
    for (const MessageBoxButton& b : buttons)
        buttonsWidth += Cells(b.label) + 4 + (buttonsWidth > 0 ? 2 : 0);
    const int markerWidth = marker.empty() ? 0 : Cells(marker) + 1;
    const int width = std::max(std::min(columns - 4, 60), std::min(columns, buttonsWidth + 4));
    const int textWidth = std::max(1, width - 4 - markerWidth);
    m.lines = Wrap(text, textWidth);
    KeepLines(m.lines, static_cast<std::size_t>(std::max(1, lines - 6)), textWidth);
    const int height = static_cast<int>(m.lines.size()) + 4;
    m.frame = {std::max(0, (lines - height) / 2), std::max(0, (columns - width) / 2), height, width};
    m.markerX = m.frame.x + 2;
    m.textX = m.markerX + markerWidth;
    m.textY = m.frame.y + 1;
    int x = m.frame.x + std::max(0, (width - buttonsWidth) / 2);
    for (const MessageBoxButton& b : buttons) {
        const int w = Cells(b.label) + 4;
        m.buttons.push_back({m.frame.y + height - 2, x, 1, w});
        x += w + 2;
    }
    return m;
}

std::u32string IconMarker(unsigned flags) {
    switch (flags & 0xF0) {
    case platform::kMbIconError:
        return U"(x)";
    case platform::kMbIconQuestion:
        return U"(?)";
    case platform::kMbIconExclamation:
        return U"(!)";
    case platform::kMbIconInformation:
        return U"(i)";
    default:
        return std::u32string();
    }
}

} // namespace terminal
} // namespace window
