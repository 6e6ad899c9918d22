// Windows only: a folder's access list replaced for a test.
#pragma once

#include <string>

namespace testsupport {

// Gives `folder` a protected access list (nothing inherited from above):
// SYSTEM and Administrators in full, and Everyone the rights `everyone` (an
// access string of the security descriptor language: "FA", "FR",
// "0x1301bf" for change), all passed on to what the folder holds. False when
// the list could not be set.
bool SetFolderAccess(const std::string& folder, const char* everyone);

} // namespace testsupport
