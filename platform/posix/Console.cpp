#include "platform/Console.h"

namespace platform {

// A terminal has no window of its own that the program could hide.
void HideConsoleWindow() {}

// "/?" is a path here and "-?" no custom: both are unknown options.
bool IsSystemHelpRequest(const char*) {
    return false;
}

} // namespace platform
