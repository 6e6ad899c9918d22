// GuardedFolder::OpenPath: a full path opened from the root of its file
// system, the same walk on both sides over OpenRoot and OpenChild.
#include "platform/Files.h"

#include "platform/Paths.h"

namespace platform {

namespace {

bool IsSeparator(char c) {
    return c == '/' || c == Separator();
}

// The length of the root that `path` starts with: "/" on POSIX; on Windows
// a drive ("C:\"), a share ("\\server\share\") or the current drive's root
// ("\"). 0 for a relative path.
std::size_t RootLength(const std::string& path) {
    if (Separator() == '/')
        return !path.empty() && path[0] == '/' ? 1 : 0;
    if (path.size() >= 3 && path[1] == ':' && IsSeparator(path[2]))
        return 3;
    if (path.size() > 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        // The server's name and the share's, each at least one character.
        std::size_t end = 2;
        for (int part = 0; part < 2; ++part) {
            const std::size_t start = end;
            while (end < path.size() && !IsSeparator(path[end]))
                ++end;
            if (end == start)
                return 0;
            if (end < path.size())
                ++end;
        }
        return end;
    }
    if (!path.empty() && IsSeparator(path[0]))
        return 1;
    return 0;
}

} // namespace

bool GuardedFolder::OpenPath(const std::string& folder, LinkRule rule) {
    const std::size_t rootLength = RootLength(folder);
    std::vector<std::string> names = SplitPathNames(folder.substr(rootLength), std::string{Separator(), '/'});
    for (const std::string& name : names) {
        if (name == "..") {
            *this = GuardedFolder();
            path = folder;
            missing = false;
            failure = "the path goes up a level (\"..\")";
            return false;
        }
    }
    // A relative path starts at the current folder, which whoever started
    // the program chose.
    if (!OpenRoot(rootLength == 0 ? std::string(".") : folder.substr(0, rootLength), LinkRule::FollowTrusted))
        return false;
    std::size_t last = names.size();
    while (last > 0 && (names[last - 1].empty() || names[last - 1] == "."))
        --last;
    for (std::size_t n = 0; n < last; ++n) {
        if (names[n].empty() || names[n] == ".")
            continue;
        GuardedFolder child;
        const bool opened =
            n + 1 < last ? child.OpenLevel(*this, names[n]) : child.OpenChild(*this, names[n], false);
        *this = std::move(child); // a failed one keeps its Failure()
        if (!opened) {
            if (n + 1 < last) // a level above the folder itself: named
                failure = "at " + path + ": " + failure;
            return false;
        }
    }
    SetRule(rule);
    return true;
}

} // namespace platform
