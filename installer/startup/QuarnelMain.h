// Start-up of the installer: hides the console, chooses the mode and turns
// its outcome into the process exit code.
#pragma once

#include <string>

// Exit codes of the installer's own making; a silent install returns its
// walk result (0, or 3 when a copy failed).
constexpr int kExitRejected = 1;
constexpr int kExitAlreadyRunning = 5;

// The name of the single-instance guard of dialog mode.
extern const char* const kInstanceName;

int QuarnelMain(int argc, char** argv);

// The marker of a successful silent install: folder, a separator unless the
// folder already ends in one, "Protocol", "ProtocolInstaller.txt".
std::string MarkerPath(const std::string& folder);

// Installs the package's "SRC/Tavorin" tree into `folder` with overwrite and
// no questions; after a full copy runs the driver-database update (its
// outcome is not used) and writes the empty marker file, after a failed copy
// deletes the marker. Returns the walk result.
int RunSilentInstall(const std::string& folder);

// Dialog mode behind the single-instance guard: 5 when another instance holds
// it, otherwise the dialog's exit code.
int RunGuardedDialog();
