// The installer's own folder, which is the package folder: the drive and
// directory of the running executable, ending in a separator.
#pragma once

#include <string>

// Empty when the executable's path cannot be found or does not fit the
// 512-character buffer and the 260-character path limits.
std::string InstallerFolder();
