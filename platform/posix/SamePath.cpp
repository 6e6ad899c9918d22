#include "platform/SamePath.h"

#include <sys/stat.h>

namespace platform {

namespace {

// The text with runs of '/' taken as one and trailing ones left out ("/"
// stays "/").
std::string Normalized(const std::string& path) {
    std::string text;
    text.reserve(path.size());
    for (const char c : path)
        if (c != '/' || text.empty() || text.back() != '/')
            text += c;
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

} // namespace

bool SamePath(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty())
        return false;
    if (Normalized(a) == Normalized(b))
        return true;
    struct stat first {};
    struct stat second {};
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

} // namespace platform
