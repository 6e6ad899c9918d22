// Settings that the machine's administrators set for a program, which no
// package and no ordinary user can change.
#pragma once

#include <string>

namespace platform {

// Whether the administrators turned the policy `name` of the program
// `product` on.
//
// Windows: the DWORD value `name` of the key SOFTWARE\Policies\`product` of
// HKEY_LOCAL_MACHINE is 1.
// POSIX: `name`=1 in the section [Policy] of the policy file: the file that
// the environment variable `fileVariable` names when it is set and not
// empty, else `defaultFile`. As root the file must pass IsTrustedFile
// (Trust.h): a file that another user could have changed is not read, and
// `warning` says why.
bool MachinePolicyOn(const std::string& product, const std::string& name, const std::string& defaultFile,
                     const char* fileVariable, std::string& warning);

} // namespace platform
