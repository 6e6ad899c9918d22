// The private-profile reader of Windows, called directly.
#include "platform/Profile.h"

#include <windows.h>

namespace platform {

std::size_t ReadProfileString(const std::string& section, const std::string& key, const std::string& def,
                              char* buffer, std::size_t size, const std::string& path) {
    if (size == 0)
        return 0;
    return GetPrivateProfileStringA(section.c_str(), key.c_str(), def.c_str(), buffer,
                                    static_cast<DWORD>(size), path.c_str());
}

// Windows documents 0 for a value below zero; Wine hands back the negative
// number as an unsigned one, so the sign is looked at here.
unsigned ReadProfileInt(const std::string& section, const std::string& key, unsigned def,
                        const std::string& path) {
    UINT value = GetPrivateProfileIntA(section.c_str(), key.c_str(), static_cast<INT>(def), path.c_str());
    return static_cast<INT>(value) < 0 ? 0 : value;
}

} // namespace platform
