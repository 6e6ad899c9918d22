// Where the terminal screen puts things, in character cells: dialogs, their
// controls, the columns and rows of a list, message boxes. Pure functions of
// the window model and the screen size, so that tables can test them; the
// curses renderer only draws what they return.
//
// A dialog keeps the template's structure and order, its pixels mapped to
// cells (6 x 12 pixels a cell) and scaled down to fit. A dialog with a list
// grows to a larger screen: the list takes the extra lines and, with the
// texts and bars that span the dialog, the extra columns (the entries of
// ControlKind.h say which control grows how). Then the cell grid gets
// what it needs to read well: a button is as wide as its label with its
// brackets, a static text widens to the right into free cells so that one
// line of it is whole (the link), and grows downwards into free rows when it
// wraps to more lines than it has. A list shares its width among its columns
// in the proportions of their pixel widths, keeping every heading whole where
// the width allows; a cut text ends with "…", and the current row's cut texts
// are shown whole on lines below the rows (the terminal's tool tip).
#pragma once

#include <string>
#include <vector>

#include "window/terminal/WindowSystem.h"

namespace window {
namespace terminal {

struct Area {
    int y = 0, x = 0, height = 0, width = 0;
    bool Contains(int row, int column) const {
        return row >= y && row < y + height && column >= x && column < x + width;
    }
    bool operator==(const Area& other) const {
        return y == other.y && x == other.x && height == other.height && width == other.width;
    }
};

bool Overlap(const Area& p, const Area& q);

// A narrow text in the active encoding (UTF-8, or Shift-JIS under code page
// 932) as code points. Curses writes them in the locale's encoding.
std::u32string Decode(const std::string& text);
// `text` in at most `width` cells; a text that does not fit ends with "…".
std::u32string Fit(const std::u32string& text, int width);
// Lines of `text` wrapped to `width` cells, breaking at blanks where one is
// near; "\n" starts a new line.
std::vector<std::u32string> Wrap(const std::u32string& text, int width);
// Keeps the first `most` lines of `lines` (each at most `width` cells); when
// it drops some, the last one kept ends with the mark of Fit.
void KeepLines(std::vector<std::u32string>& lines, std::size_t most, int width);

struct PlacedControl {
    NativeWindow* control = nullptr;
    Area area;
};

struct DialogLayout {
    NativeWindow* dialog = nullptr;
    Area frame;                          // with the frame line; the title sits on it
    std::vector<PlacedControl> controls; // the visible controls that got cells, in creation order
    const Area* Find(const NativeWindow* control) const;
};

// The dialog on a screen of `lines` x `columns` cells.
DialogLayout LayOutDialog(const NativeWindow& dialog, int lines, int columns);

// The row that a person sees as current: the focused row, else the first.
// -1 for an empty list.
int ShownRow(const NativeWindow& list);

struct ListColumnCells {
    int x = 0;
    int width = 0; // cells up to the next column; the text leaves the last one blank
    int room = 0;  // cells for the text
};

struct ListLayout {
    Area inner;     // inside the border
    int prefix = 0; // cells of the check box before the first column
    std::vector<ListColumnCells> columns;
    int headingY = 0;
    Area rows;   // the rows' lines
    int top = 0; // index of the row on the first line
    Area detail; // lines below the rows with the current row's cut texts
    std::vector<std::u32string> detailLines;
    // The row index at screen line `y`, or -1.
    int RowAt(int y, int rowCount) const;
};

// Cells of the list's columns across `width` cells: proportional to the
// columns' pixel widths, each at least its heading and a blank where the
// width allows, the last taking what is left.
std::vector<int> ColumnCells(const std::vector<ListColumnState>& columns, int width);

// The list in `box`, scrolled so that the shown row is visible; `top` is the
// first row shown last time.
ListLayout LayOutList(const NativeWindow& list, const Area& box, int top);

struct MessageBoxButton {
    std::u32string label; // without brackets
    int answer = 0;
};

struct MessageBoxLayout {
    Area frame;
    std::u32string marker; // the icon's text, in a column of its own before the text
    int markerX = 0;
    int textX = 0;
    int textY = 0;
    std::vector<std::u32string> lines;
    std::vector<Area> buttons; // "[ label ]", in order
    // The button at (y, x), or -1.
    int ButtonAt(int y, int x) const;
};

// A message box centred on a screen of `lines` x `columns`.
MessageBoxLayout LayOutMessageBox(const std::u32string& text, const std::u32string& marker,
                                  const std::vector<MessageBoxButton>& buttons, int lines, int columns);

// The icon of a message box type as a text-mode marker: "(x)", "(?)", "(!)",
// "(i)", or empty without an icon.
std::u32string IconMarker(unsigned flags);

} // namespace terminal
} // namespace window
