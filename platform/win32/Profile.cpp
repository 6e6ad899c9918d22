// The private-profile reader of Windows, called directly; and the reading
// of a settings file's bytes for the common parse (ProfileParse.cpp).
#include "platform/Profile.h"

#include "ProfileDecode.h"
#include "platform/ErrorText.h"
#include "platform/ProfileText.h"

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

namespace {

// UTF-16 text (in the machine's order) as the ANSI code page's bytes; what
// the code page lacks becomes '?', as the reader makes it.
std::string AnsiOf(const std::wstring& wide) {
    if (wide.empty())
        return std::string();
    const int size = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), &text[0], size, nullptr,
                            nullptr);
    return text;
}

std::wstring Utf16Of(const std::string& bytes, bool bigEndian) {
    std::wstring wide;
    wide.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const unsigned char first = static_cast<unsigned char>(bytes[i]);
        const unsigned char second = static_cast<unsigned char>(bytes[i + 1]);
        wide.push_back(static_cast<wchar_t>(bigEndian ? (first << 8) | second : (second << 8) | first));
    }
    return wide;
}

std::wstring WideOfUtf8(const std::string& bytes) {
    if (bytes.empty())
        return std::wstring();
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
    if (size > 0)
        MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), &wide[0], size);
    return wide;
}

} // namespace

std::string DecodeProfileBytes(const std::string& raw) {
    auto starts = [&raw](const char* mark, std::size_t n) {
        return raw.size() >= n && raw.compare(0, n, mark, n) == 0;
    };
    if (starts("\xFF\xFE", 2))
        return AnsiOf(Utf16Of(raw.substr(2), false));
    if (starts("\xFE\xFF", 2))
        return AnsiOf(Utf16Of(raw.substr(2), true));
    if (starts("\xEF\xBB\xBF", 3))
        return AnsiOf(WideOfUtf8(raw.substr(3)));
    return raw;
}

SettingsFileRead ReadSettingsFile(const std::string& path, std::string& bytes, std::string& why) {
    bytes.clear();
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return SettingsFileRead::NoFile;
        why = LastErrorText();
        return SettingsFileRead::Failed;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return SettingsFileRead::NoFile;
    HANDLE file =
        CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        why = LastErrorText();
        return SettingsFileRead::Failed;
    }
    char buffer[64 * 1024];
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(file, buffer, sizeof buffer, &read, nullptr)) {
            why = LastErrorText();
            CloseHandle(file); // read only: closing cannot change what was read
            bytes.clear();
            return SettingsFileRead::Failed;
        }
        if (read == 0)
            break;
        bytes.append(buffer, read);
    }
    CloseHandle(file); // read only, as above
    return SettingsFileRead::Read;
}

} // namespace platform
