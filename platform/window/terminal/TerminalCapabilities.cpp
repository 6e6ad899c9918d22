// Kept apart from the renderer: <term.h> defines capability names such as
// `lines` and `columns` as macros.
#include "window/terminal/TerminalCapabilities.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstdlib>

namespace window {
namespace terminal {

namespace {

// tigetstr gives null for a capability the terminal lacks and (char*)-1 for a name that is no
// string capability; both count as missing, as does an empty string.
bool Has(const char* capability) {
    char* value = tigetstr(const_cast<char*>(capability));
    return value != nullptr && value != reinterpret_cast<char*>(-1) && *value != '\0';
}

} // namespace

bool CanShowDialog(std::string& why) {
    const char* env = std::getenv("TERM");
    const std::string term = env ? env : "";
    if (term.empty()) {
        why = "TERM is not set, so the terminal's type is unknown";
        return false;
    }
    int error = 0;
    // With a non-null error pointer setupterm returns ERR on failure; given null it would print a
    // message and exit the program.
    if (setupterm(nullptr, STDOUT_FILENO, &error) != OK) {
        why = "the terminal type \"" + term + "\" is not known to terminfo";
        return false;
    }
    const bool addressing = Has("cup");
    // Has reads the entry behind cur_term, so it must be asked before this frees it.
    del_curterm(cur_term);
    if (!addressing) {
        why = "the terminal type \"" + term + "\" cannot move the cursor (no cursor addressing)";
        return false;
    }
    return true;
}

} // namespace terminal
} // namespace window
