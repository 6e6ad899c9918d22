// Who works the dialogs of a thread: by default a person, through what the
// side shows (real windows on Windows, the curses screen in the terminal).
// Another operator may be installed on a thread; it then works the dialogs
// in the person's place. The modal loop, message boxes and the message pump
// ask the thread's current operator and never know which one it is.
#pragma once

#include <string>

#include "window/Types.h"

namespace window {

class Dialog;
class Window;

class Operator {
public:
    virtual ~Operator() = default;

    // A dialog is about to be made. False, with the reason, when none can
    // be shown (in the terminal: no usable terminal).
    virtual bool CanShowDialogs(std::string& why) = 0;
    // A modal loop has nothing queued: wait for the next input and act on
    // it. False when no input can come any more; the loop then ends with -1.
    virtual bool Idle(Dialog& modal) = 0;
    // platform::PumpMessages: act on input that is already there, without waiting.
    virtual void Poll() = 0;
    // A message box with an owner (null for none); the id of the button chosen.
    virtual int MessageBox(Window* owner, const std::string& text, const std::string& caption,
                           unsigned flags) = 0;
    // The window of a dialog is about to be destroyed.
    virtual void DialogDestroying(WindowHandle dialog) = 0;
};

// The innermost operator installed on this thread, else the side's person.
Operator& CurrentOperator();
// Installs `op` (null: none) on this thread; returns the one it replaces, to
// be installed again when `op` goes.
Operator* InstallOperator(Operator* op);

// The side's operator for a person. Defined by each side.
Operator& PersonOperator();

// The answer a message box gives when nobody chooses: its default button.
int DefaultAnswer(unsigned flags);

} // namespace window
