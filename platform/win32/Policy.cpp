// Policies in the machine's registry.
#include "platform/Policy.h"

#include <windows.h>

namespace platform {

bool MachinePolicyOn(const std::string& product, const std::string& name, const std::string&, const char*,
                     std::string&) {
    HKEY key = nullptr;
    // SOFTWARE\Policies is one key for 32- and 64-bit programs.
    const std::string path = "SOFTWARE\\Policies\\" + product;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    DWORD value = 0;
    DWORD type = 0;
    DWORD size = sizeof value;
    const LONG result =
        RegQueryValueExA(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    return result == ERROR_SUCCESS && type == REG_DWORD && size == sizeof value && value == 1;
}

} // namespace platform
