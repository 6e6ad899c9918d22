#include "platform/SamePath.h"

#include <windows.h>

#include "platform/Text.h"

namespace platform {

namespace {

// The text with '/' read as '\', runs of separators taken as one (but for the
// two that begin a UNC name) and trailing ones left out; a drive's root keeps
// its separator. Characters are walked in the active code page, so the trail
// byte 0x5C of a double-byte character is no separator.
std::string Normalized(const std::string& path) {
    std::string text;
    text.reserve(path.size());
    for (std::size_t at = 0; at < path.size();) {
        const std::size_t length = CharLength(path, at);
        const bool separator = length == 1 && (path[at] == '\\' || path[at] == '/');
        if (!separator) {
            text.append(path, at, length);
        } else {
            const bool uncStart = at == 1 && text == "\\";
            const std::size_t last = LastCharOffset(text);
            const bool afterSeparator =
                last != std::string::npos && CharLength(text, last) == 1 && text[last] == '\\';
            if (!afterSeparator || uncStart)
                text += '\\';
        }
        at += length;
    }
    for (;;) {
        const std::size_t last = LastCharOffset(text);
        if (last == std::string::npos || last == 0 || CharLength(text, last) != 1 || text[last] != '\\')
            break;
        if (last == 2 && text[1] == ':')
            break; // "C:\" is the root, "C:" the drive's current folder
        text.erase(last);
    }
    return text;
}

// Volume serial number and file index of an existing file or folder.
bool Identity(const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
    // Folders open only with backup semantics; no access right is needed to
    // read the identity.
    const HANDLE handle = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    const bool known = GetFileInformationByHandle(handle, &info) != 0;
    CloseHandle(handle);
    return known;
}

} // namespace

bool SamePath(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty())
        return false;
    if (EqualsNoCase(Normalized(a), Normalized(b)))
        return true;
    BY_HANDLE_FILE_INFORMATION first{};
    BY_HANDLE_FILE_INFORMATION second{};
    return Identity(a, first) && Identity(b, second) &&
           first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh && first.nFileIndexLow == second.nFileIndexLow;
}

} // namespace platform
