// What the terminal screen does with each kind of control, in one table with
// an entry per window class: how the control is drawn, whether it takes the
// focus, what keys and clicks do on it, and how the layout sizes it. A
// control finds its entry once, when its dialog is made (NativeWindow::kind);
// the renderer, the input and the layout ask the entry and never compare
// class names, so a new kind of control is one new entry here.
#pragma once

#include <string>

#include "window/terminal/ScreenInput.h"
#include "window/terminal/ScreenLayout.h"

namespace window {
namespace terminal {

// How a text is shown; several may be combined.
enum Look : unsigned {
    kPlain = 0,
    kReverse = 1u << 0,
    kBold = 1u << 1,
    kDim = 1u << 2,
    kUnderline = 1u << 3,
    kLinkColour = 1u << 4, // the link's colour, where the terminal has colours
    kBarColour = 1u << 5,  // the filled part of a progress bar, where the terminal has colours
};

// Where a control draws itself: the curses screen.
class Painter {
public:
    virtual ~Painter() = default;
    // Writes at most `width` cells of `text` at (y, x); returns the cells written.
    virtual int Put(int y, int x, const std::u32string& text, int width, unsigned look = kPlain) = 0;
    // A line around `area`, blank inside, with `title` (when there is one) on the top line.
    virtual void Frame(const Area& area, const std::u32string& title) = 0;
};

// How the dialog's layout treats a control; several may be combined.
enum Fitting : unsigned {
    kKeepsCells = 0,
    kFitsLabel = 1u << 0, // as wide as its label in brackets, around its centre (a push button)
    kFitsText = 1u << 1,  // widens and grows into free cells until its text is whole (a static text)
    // On a screen larger than the template: takes the extra columns when it
    // spans the dialog's middle (a control wholly right of the middle moves
    // right instead, whatever its kind) ...
    kGrowsAcross = 1u << 2,
    // ... and takes the extra lines (the controls below it move down). A
    // dialog that holds such a control grows to the whole screen; others
    // keep the template's size.
    kGrowsDown = 1u << 3,
};

struct ControlKind {
    const char* className; // the window class it stands for
    unsigned fitting;      // Fitting
    // A push button: Enter presses the dialog's default one when the focus
    // does not take Enter, Escape the one with the Cancel id.
    bool pushButton;
    // Whether Tab and the arrows stop at the control, while it is shown and enabled.
    bool (*TakesFocus)(const NativeWindow& control);
    // The notification a press (a click, or Space and Enter on the focus)
    // sends to the dialog; -1 when a press does nothing.
    int (*Pressed)(const NativeWindow& control);
    // A key on the focused control; false leaves it to the dialog (the focus
    // moves, Enter presses the default button).
    bool (*OnKey)(NativeWindow& control, Key key);
    // A click at the cell (y, x) of the control in `area`; `listTop` is the
    // first row that a list shows.
    void (*OnClick)(NativeWindow& control, const Area& area, int listTop, int y, int x);
    // Draws the control in `area`. A list starts at row `listTop`, scrolled
    // so that its current row shows, and leaves there the row it started at.
    void (*Draw)(Painter& painter, const NativeWindow& control, const Area& area, bool focused, int& listTop);
};

// The entry of a window class; a class without one is drawn as plain text
// and takes no focus, keys or clicks.
const ControlKind& KindOf(const std::string& className);

// The control's entry, as found when it was made.
inline const ControlKind& Kind(const NativeWindow& control) {
    return control.kind ? *control.kind : KindOf(control.className);
}

} // namespace terminal
} // namespace window
