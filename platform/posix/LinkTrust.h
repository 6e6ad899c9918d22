// Whether a symbolic link met below a folder the installer writes into was
// made by someone it may follow, by the rules of IsTrustedFile (Trust.h).
// Private to the POSIX side of the platform library.
#pragma once

#include <string>

namespace platform {

// True when the link `name` in the open folder `folderFd` (whose path,
// absolute and with a trailing '/', is `folderPath`) could only have been
// made by root or this process's user: the link is theirs, the folder is
// theirs and writable by no one else (a sticky bit does not do: the kernel's
// protected_symlinks would not follow a link of another's there either),
// and the folder it points to is reached only through names that root or
// this user own, in folders that no one else can change (IsTrustedFile's
// walk). False otherwise, with `why` saying which name fails and how.
bool IsTrustedLink(int folderFd, const std::string& folderPath, const std::string& name, std::string& why);

} // namespace platform
