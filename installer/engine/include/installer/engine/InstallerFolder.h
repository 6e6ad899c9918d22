// The installer's own folder, which is the package folder: the drive and
// directory of the running executable, ending in a separator.
#pragma once

#include <string>

// Empty when the executable's path cannot be found or is too long for the
// system: past platform::ExecutablePath()'s limit (512 characters on Windows,
// the system's path limit on POSIX) or past platform::MaxPathLength(), up to
// which paths are split (260 characters on Windows).
std::string InstallerFolder();
