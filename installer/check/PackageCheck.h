// The checks of a package's own files: Install.INI, Extend.INI and the
// package trees, read through the installer's settings reader and version
// rules.
#pragma once

#include <string>

#include "CheckReport.h"

// A path (and SRC tree) inside an install folder of this many characters
// must stay within the 260-character path limit.
constexpr std::size_t kAssumedInstallFolderLength = 100;

// Adds the problems of the package in `packageFolder` (ending in a
// separator) to `report`. Returns false when there is no Install.INI, and
// then nothing else could be checked.
bool CheckPackageFiles(const std::string& packageFolder, CheckReport& report);

// Gives each problem of Install.INI and Extend.INI that names a section the
// line of its key (or, for a key that is missing, of its section), as the
// settings reader finds them.
void AddLineNumbers(const std::string& packageFolder, CheckReport& report);
