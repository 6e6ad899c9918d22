/*
 * Gives the process id and makes paths absolute by joining text, leaving "." and ".." as they are;
 * an empty string means failure.
 */
#include "platform/ProcessInfo.h"

#include <cerrno>
#include <unistd.h>
#include <vector>

namespace platform {

std::uint32_t CurrentProcessId() {
    return static_cast<std::uint32_t>(getpid());
}

std::string WorkingFolder() {
    std::vector<char> buffer(256);
    for (;;) {
        if (getcwd(buffer.data(), buffer.size()))
            return buffer.data();
        // Only ERANGE means too small a buffer; doubling from 256 bytes, the last try is 2 MiB.
        if (errno != ERANGE || buffer.size() > (1u << 20))
            return std::string();
        buffer.resize(buffer.size() * 2);
    }
}

std::string AbsolutePath(const std::string& path) {
    if (path.empty())
        return std::string();
    if (path[0] == '/')
        return path;
    std::string folder = WorkingFolder();
    if (folder.empty())
        return std::string();
    // The root folder already ends in a slash: "/" and "a" give "/a".
    if (folder.back() != '/')
        folder += '/';
    return folder + path;
}

} // namespace platform
