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

std::uint64_t ProfileGeneration(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return 0;
    // Size and time mixed into one number; never 0, which means none.
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (DWORD part : {data.nFileSizeHigh, data.nFileSizeLow, data.ftLastWriteTime.dwHighDateTime,
                       data.ftLastWriteTime.dwLowDateTime}) {
        h ^= part;
        h *= 0x100000001b3ULL;
        h ^= h >> 29;
    }
    return h == 0 ? 1 : h;
}

} // namespace platform
