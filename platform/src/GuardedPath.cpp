// GuardedFolder::OpenPath: a full path opened from the root of its file
// system, the same walk on both sides over OpenRoot and OpenChild.
#include "platform/Files.h"

#include "platform/Paths.h"
#include "platform/ProcessInfo.h"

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

// The names of `path` below its root with "." and empty names left out and
// every ".." taken back lexically, as Windows resolves a path (at the root a
// ".." stays there, as the system's does).
std::vector<std::string> LexicalNames(const std::string& below) {
    std::vector<std::string> names;
    for (std::string& name : SplitPathNames(below, std::string{Separator(), '/'})) {
        if (name.empty() || name == ".")
            continue;
        if (name == "..") {
            if (!names.empty())
                names.pop_back();
            continue;
        }
        names.push_back(std::move(name));
    }
    return names;
}

} // namespace

bool GuardedFolder::OpenPath(const std::string& folder, LinkRule rule) {
    // A path that goes up a level is made full first (against the working
    // folder), so that its ".." can be taken back by name.
    std::string full = folder;
    if (folder.find("..") != std::string::npos) {
        full = AbsolutePath(folder);
        if (full.empty()) {
            *this = GuardedFolder();
            path = folder;
            failure = "the working folder cannot be told";
            return false;
        }
    }
    const std::size_t rootLength = RootLength(full);
    const std::vector<std::string> names = LexicalNames(full.substr(rootLength));
    // A relative path starts at the working folder, which whoever started
    // the program chose.
    if (!OpenRoot(rootLength == 0 ? std::string(".") : full.substr(0, rootLength), LinkRule::FollowTrusted))
        return false;
    for (std::size_t n = 0; n < names.size(); ++n) {
        GuardedFolder child;
        const bool last = n + 1 == names.size();
        const bool opened = last ? child.OpenChild(*this, names[n], false) : child.OpenLevel(*this, names[n]);
        *this = std::move(child); // a failed one keeps its Failure()
        if (!opened) {
            if (!last) // a level above the folder itself: named
                failure = "at " + path + ": " + failure;
            return false;
        }
    }
    SetRule(rule);
    // Named as it was given: the records and messages say what was asked for.
    path = folder;
    AddTrailingSeparator(path);
    return true;
}

} // namespace platform
