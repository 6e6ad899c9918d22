// Whether the registry that RegistryKey reads is there to be read, for the
// tools that must tell an empty list of installed software from a registry
// they could not read.
#pragma once

#include <string>

namespace platform {

// Empty when the registry can be read; otherwise one sentence that says why
// not. Windows: the system's registry, always there. POSIX: the file named by
// the registry variable (ProductNames.h): not named, missing, not a plain file, unreadable, or not
// a registry file.
std::string MachineRegistryProblem();

} // namespace platform
