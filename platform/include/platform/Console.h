// The console window of the installer.
#pragma once

namespace platform {

// Windows: saves the console title, sets a temporary unique title
// ("%d/%d" of the tick count and the process id), waits 40 ms, finds the
// top-level window with that title, restores the title and hides the window.
// POSIX: nothing to do.
void HideConsoleWindow();

// True for an argument that asks for the usage in the system's own manner:
// "/?" and "-?" on Windows; none on POSIX, where "--help" is the custom.
bool IsSystemHelpRequest(const char* argument);

} // namespace platform
