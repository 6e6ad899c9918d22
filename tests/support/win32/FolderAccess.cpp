/*
 * Turns a security descriptor string into an access list and puts it on the folder by name.
 */
#include "support/FolderAccess.h"

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

namespace testsupport {

bool SetFolderAccess(const std::string& folder, const char* everyone) {
    // With "FR" the last entry reads (A;OICI;FR;;;WD). OI passes an entry on to files, CI to
    // subfolders, and the P after D: blocks inheritance from above.
    const std::string sddl = std::string("D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;") + everyone + ";;;WD)";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl.c_str(), SDDL_REVISION_1, &descriptor,
                                                              nullptr))
        return false;
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted);
    const DWORD status = SetNamedSecurityInfoA(
        const_cast<char*>(folder.c_str()), SE_FILE_OBJECT,
        DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr, dacl, nullptr);
    // dacl points into descriptor, so the memory is freed only after the list is set.
    LocalFree(descriptor);
    return status == ERROR_SUCCESS;
}

} // namespace testsupport
