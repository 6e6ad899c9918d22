// Trust in a file by its owners and mode bits, name by name from the root,
// following symbolic links as the kernel would. Nothing is opened: a name
// that only root (or this user) can change cannot change between this check
// and its use, and any other fails the check.
#include "platform/Trust.h"

#include "LinkTrust.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// The kernel's own limit on links followed in one path (ELOOP).
constexpr int kMaxLinks = 40;

std::string OwnerName(uid_t uid) {
    std::string name = "uid " + std::to_string(uid);
    if (const passwd* entry = getpwuid(uid))
        name = std::string(entry->pw_name) + " (" + name + ")";
    return name;
}

std::string ModeText(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

bool TrustedOwner(const std::string& name, const struct stat& info, std::string& why) {
    if (info.st_uid == 0 || info.st_uid == geteuid())
        return true;
    why = name + " belongs to " + OwnerName(info.st_uid) + ", not to root";
    return false;
}

// Run as an ordinary user whose files belong to a group of that user alone
// (the user private group of a umask of 002), write rights of that group are
// the user's own. Not so for root: others may be in root's group.
bool OwnPrivateGroup(gid_t gid) {
    if (geteuid() == 0)
        return false;
    const passwd* user = getpwuid(geteuid());
    if (!user || user->pw_gid != gid)
        return false;
    const std::string userName = user->pw_name;
    const group* entry = getgrgid(gid);
    return entry && userName == entry->gr_name && (!entry->gr_mem || !entry->gr_mem[0]);
}

// Write rights of others: none at all for the file and its own folder; a
// sticky folder above them may let others add names of their own.
bool NotWritableByOthers(const std::string& name, const struct stat& info, bool stickyWillDo,
                         std::string& why) {
    mode_t others = info.st_mode & (S_IWGRP | S_IWOTH);
    if ((others & S_IWGRP) && OwnPrivateGroup(info.st_gid))
        others &= ~S_IWGRP;
    if (others == 0 || (stickyWillDo && S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX)))
        return true;
    why = name + " can be written by " +
          ((others & S_IWOTH) ? std::string("every user") : std::string("its group")) + " (mode " +
          ModeText(info.st_mode) + ")";
    return false;
}

std::string SystemError(const std::string& name, int error) {
    return name + ": " + std::strerror(error);
}

// The names of `path` between slashes, last first (so that back() is next).
void PushNames(const std::string& path, std::vector<std::string>& pending) {
    std::size_t end = path.size();
    while (end > 0) {
        std::size_t slash = path.rfind('/', end - 1);
        std::size_t begin = slash == std::string::npos ? 0 : slash + 1;
        if (end > begin)
            pending.push_back(path.substr(begin, end - begin));
        if (slash == std::string::npos)
            break;
        end = slash;
    }
}

} // namespace

namespace {

// The walk of IsTrustedFile and IsTrustedLink: every name of `path` from the
// root, links followed, owned by root or this user; every folder on the way
// writable by no one else (or sticky). `resolved` is the real path at the end.
// The last name itself is left to the caller, whose rule for it differs.
bool TrustedWay(const std::string& path, std::string& resolved, struct stat& info, std::string& why) {
    if (path.empty() || path[0] != '/') {
        why = "\"" + path + "\" is not an absolute path";
        return false;
    }
    if (lstat("/", &info) != 0) {
        why = SystemError("/", errno);
        return false;
    }
    if (!TrustedOwner("/", info, why) || !NotWritableByOthers("/", info, true, why))
        return false;

    // `resolved` is the real path walked so far, without links ("" is the
    // root); every name met on the way is checked before it is used.
    std::vector<std::string> pending;
    PushNames(path, pending);
    resolved.clear();
    int links = 0;
    while (!pending.empty()) {
        const std::string name = pending.back();
        pending.pop_back();
        if (name == ".")
            continue;
        if (name == "..") {
            resolved.erase(resolved.empty() ? 0 : resolved.rfind('/'));
            continue;
        }
        const std::string next = resolved + "/" + name;
        if (lstat(next.c_str(), &info) != 0) {
            why = SystemError(next, errno);
            return false;
        }
        if (!TrustedOwner(next, info, why))
            return false;
        if (S_ISLNK(info.st_mode)) {
            if (++links > kMaxLinks) {
                why = SystemError(path, ELOOP);
                return false;
            }
            std::vector<char> target(static_cast<std::size_t>(PATH_MAX) + 1);
            const ssize_t length = readlink(next.c_str(), target.data(), target.size());
            if (length < 0 || static_cast<std::size_t>(length) >= target.size()) {
                why = SystemError(next, length < 0 ? errno : ENAMETOOLONG);
                return false;
            }
            const std::string to(target.data(), static_cast<std::size_t>(length));
            PushNames(to, pending);
            if (!to.empty() && to[0] == '/')
                resolved.clear();
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            // The last folder's own names are the caller's business.
            if (!pending.empty() && !NotWritableByOthers(next, info, true, why))
                return false;
        } else if (!pending.empty()) {
            why = SystemError(next, ENOTDIR);
            return false;
        }
        resolved = next;
    }
    if (resolved.empty() && lstat("/", &info) != 0) {
        why = SystemError("/", errno);
        return false;
    }
    return true;
}

} // namespace

bool IsTrustedFile(const std::string& path, std::string& why) {
    std::string resolved;
    struct stat info;
    if (!TrustedWay(path, resolved, info, why))
        return false;
    if (resolved.empty() || !S_ISREG(info.st_mode)) {
        why = path + " is not a regular file";
        return false;
    }
    if (!NotWritableByOthers(resolved, info, false, why))
        return false;
    // The file's own folder: a name added there by someone else (a library
    // beside the program, a file of the same name after a rename) counts as
    // much as the file.
    const std::string folder = resolved.substr(0, resolved.rfind('/'));
    const std::string folderName = folder.empty() ? "/" : folder;
    if (lstat(folderName.c_str(), &info) != 0) {
        why = SystemError(folderName, errno);
        return false;
    }
    return NotWritableByOthers(folderName, info, false, why);
}

bool IsTrustedLink(int folderFd, const std::string& folderPath, const std::string& name, std::string& why) {
    const std::string linkName = folderPath + name;
    struct stat link;
    struct stat folder;
    if (fstatat(folderFd, name.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0 || fstat(folderFd, &folder) != 0) {
        why = SystemError(linkName, errno);
        return false;
    }
    if (!S_ISLNK(link.st_mode)) {
        why = linkName + " is not a symbolic link";
        return false;
    }
    // Who made the link, and who could have put it there: only root (or this
    // user) in a folder that no one else can write, sticky or not.
    const std::string folderName = folderPath.empty() ? std::string(".") : folderPath;
    if (!TrustedOwner(linkName, link, why) || !TrustedOwner(folderName, folder, why) ||
        !NotWritableByOthers(folderName, folder, false, why))
        return false;
    std::vector<char> target(static_cast<std::size_t>(PATH_MAX) + 1);
    const ssize_t length = readlinkat(folderFd, name.c_str(), target.data(), target.size());
    if (length < 0 || static_cast<std::size_t>(length) >= target.size()) {
        why = SystemError(linkName, length < 0 ? errno : ENAMETOOLONG);
        return false;
    }
    std::string to(target.data(), static_cast<std::size_t>(length));
    if (to.empty() || to[0] != '/')
        to = folderPath + to;
    // Where it points, all the way: a folder that root reaches only through
    // names that no one else can change.
    std::string resolved;
    struct stat info;
    if (!TrustedWay(to, resolved, info, why))
        return false;
    if (!S_ISDIR(info.st_mode)) {
        why = linkName + " does not point to a folder";
        return false;
    }
    return true;
}

} // namespace platform
