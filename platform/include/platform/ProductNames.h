// The names by which the platform calls the program's own things on the
// system. A program hands them over once at start-up, before it uses any
// other service of the platform, as it hands over its resources
// (Resources.h); the platform knows no name of its own.
#pragma once

#include <string>

namespace platform {

struct ProductNames {
    // The program's short name: the first word ("name: ...") of each line
    // the platform writes to standard error, and the start of what the
    // platform names for itself: the temporary files of a copy
    // (".name-copy-" and six characters), the per-user lock folder
    // ("name-<uid>", POSIX), key containers (Windows).
    std::string name;
    // POSIX: the environment variable that names the registry file.
    std::string registryVariable;
    // POSIX: the environment variables that name the common documents and
    // common application data folders, and the folder that holds both
    // ("documents" and "appdata") where they are not set.
    std::string commonDocumentsVariable;
    std::string commonAppDataVariable;
    std::string commonFoldersRoot;
};

// Hands over the program's names.
void UseProductNames(const ProductNames& names);

// What was handed over; all empty before.
const ProductNames& ProductNamesInUse();

// The start of the name of a copy's temporary file: "." + name + "-copy-";
// six letters or digits follow it.
std::string CopyTempPrefix();

// The value of the environment variable `variable`; null when it is not set,
// and when `variable` is empty (no name was handed over).
const char* VariableValue(const std::string& variable);

} // namespace platform
