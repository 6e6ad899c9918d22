// Whether a junction or other reparse point met below a folder the installer
// writes into was made by someone it may follow, by the DACL rules of
// IsTrustedFile (Trust.h). Private to the Windows side of the platform library.
#pragma once

#include <windows.h>

#include <string>

namespace platform {

// True when the reparse point `link` (opened with FILE_FLAG_OPEN_REPARSE_POINT
// and READ_CONTROL), named `linkName`, and the folder `folderName` that holds
// it can be changed, and have been put there, only by Administrators, SYSTEM,
// TrustedInstaller or this process's user: their owners and every entry of
// their DACLs that allows writing, adding, deleting or changing the DACL or
// owner. False otherwise, with `why` saying which fails and how.
bool IsTrustedLink(HANDLE link, const std::string& linkName, const std::string& folderName, std::string& why);

} // namespace platform
