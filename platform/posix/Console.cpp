#include "platform/Console.h"

namespace platform {

// A terminal has no window of its own that the program could hide.
void HideConsoleWindow() {}

} // namespace platform
