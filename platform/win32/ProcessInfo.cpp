/*
 * Wraps the Win32 calls for the process ID, the current folder and full paths. Both path functions
 * ask for the size first, then fill a buffer, and return an empty string on failure.
 */
#include "platform/ProcessInfo.h"

#include <vector>
#include <windows.h>

namespace platform {

std::uint32_t CurrentProcessId() {
    return GetCurrentProcessId();
}

std::string WorkingFolder() {
    const DWORD size = GetCurrentDirectoryA(0, nullptr);
    if (size == 0)
        return std::string();
    std::vector<char> buffer(size + 1);
    const DWORD length = GetCurrentDirectoryA(static_cast<DWORD>(buffer.size()), buffer.data());
    // A length that reaches the buffer size is a required size, not a result: the current folder
    // grew longer between the two calls.
    if (length == 0 || length >= buffer.size())
        return std::string();
    return std::string(buffer.data(), length);
}

std::string AbsolutePath(const std::string& path) {
    if (path.empty())
        return std::string();
    const DWORD size = GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return std::string();
    std::vector<char> buffer(size + 1);
    const DWORD length =
        GetFullPathNameA(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    if (length == 0 || length >= buffer.size())
        return std::string();
    return std::string(buffer.data(), length);
}

} // namespace platform
