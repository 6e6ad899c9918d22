// What the terminal must offer before the dialog is drawn on it.
#pragma once

#include <string>

namespace window {
namespace terminal {

// True when the terminal on standard output, as TERM describes it, can
// address the cursor (a dialog needs to place its texts). Otherwise `why`
// names the cause in one line, and nothing has been written to the terminal.
bool CanShowDialog(std::string& why);

} // namespace terminal
} // namespace window
