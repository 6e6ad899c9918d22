// Start-up of the installer: hides the console, chooses the mode and turns
// its outcome into the process exit code.
#pragma once

#include <string>

#include "installer/engine/InstallMarker.h" // the marker a silent install leaves (MarkerPath)

// Exit codes of the installer's own making; a silent install returns 0, or 3
// (kCopyFailed) when nothing or not everything was installed.
constexpr int kExitRejected = 1;
constexpr int kExitAlreadyRunning = 5;

// The name of the single-instance guard of dialog mode.
extern const char* const kInstanceName;

int QuarnelMain(int argc, char** argv);

// The /p folder as the file system takes it: trailing backslashes (whole
// characters in the active code page) become the native separator, so that
// "/p/x/t\\" installs into /x/t on POSIX.
std::string SilentInstallFolder(std::string folder);

// The /p mode's install into `folder` as SilentInstallFolder takes it:
// InstallIntoFolder (InstallOperation.h) with the installer's own folder.
// Every outcome but a clean one puts one line on standard error saying why.
int RunSilentInstall(const std::string& folder);

// Dialog mode behind the single-instance guard: 5 when another instance holds
// it, otherwise the dialog's exit code.
int RunGuardedDialog();
