// What keys and mouse clicks do on the terminal screen: focus, presses,
// checks, message-box answers. Free of curses: the renderer turns its input
// into an Input, and tables of key sequences test the rest.
//
// Tab and the arrows move the focus (up and down move the current row inside
// the list), Space toggles the check box of the list's current row or presses
// the focused button, Enter presses the focused button, opens the focused
// link, and otherwise presses the default button; Escape presses Cancel;
// Ctrl-L redraws the screen. A click focuses what it hits and presses it; on
// a list it makes the row current and, on the check box, toggles it.
#pragma once

#include <cstddef>
#include <vector>

#include "window/terminal/ScreenLayout.h"

namespace window {
namespace terminal {

enum class Key { None, Tab, BackTab, Left, Right, Up, Down, Space, Enter, Escape, Redraw, Click, Character };

struct Input {
    Key key = Key::None;
    int y = 0, x = 0;       // the cell of a click
    char32_t character = 0; // of Key::Character
};

// What the screen has to do after an input.
enum class After { Paint, RedrawAll };

// The focused control of `dialog`; when it has gone (hidden, disabled,
// destroyed) the focus moves to the first control that can take it.
NativeWindow* Focus(NativeWindow& dialog);
// One input on the top dialog, as `layout` shows it.
After Handle(NativeWindow& dialog, const Input& input, const DialogLayout& layout, int listTop);

// A message box's buttons in the interface language (the texts that the
// program named, platform::MessageBoxTextIds; Windows takes them from the
// system), and which one is chosen.
struct MessageBoxChoice {
    std::vector<MessageBoxButton> buttons;
    std::size_t chosen = 0;
    bool yesNo = false;
};
MessageBoxChoice MessageBoxButtons(unsigned flags);
// One input on an open message box: the answer, or 0 while it stays open.
int AnswerMessageBox(MessageBoxChoice& box, const Input& input, const MessageBoxLayout& layout);

} // namespace terminal
} // namespace window
