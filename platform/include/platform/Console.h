// The console window of the installer.
#pragma once

namespace platform {

// Windows: saves the console title, sets a temporary unique title
// ("%d/%d" of the tick count and the process id), waits 40 ms, finds the
// top-level window with that title, restores the title and hides the window.
// POSIX: nothing to do.
void HideConsoleWindow();

} // namespace platform
