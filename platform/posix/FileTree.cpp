// Listing a tree through descriptors: each folder opened by the one above
// it, no link followed.
#include "platform/FileTree.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Takes over `folder` and closes it on every path. `prefix` is empty or ends in a slash. After a
// failure, `entries` keeps what was found until then.
bool ListFolder(int folder, const std::string& prefix, std::vector<TreeEntry>& entries, std::string& why) {
    DIR* listing = fdopendir(folder);
    if (!listing) {
        why = "the folder " + (prefix.empty() ? std::string(".") : prefix) +
              " cannot be read: " + std::strerror(errno);
        // A failed fdopendir leaves the descriptor with the caller; after a successful one,
        // closedir closes it.
        close(folder);
        return false;
    }
    bool ok = true;
    for (;;) {
        // readdir returns null both at the end and on an error, and leaves errno alone at the end.
        errno = 0;
        const dirent* entry = readdir(listing);
        if (!entry) {
            if (errno != 0) {
                why = "the folder " + prefix + " cannot be read: " + std::strerror(errno);
                ok = false;
            }
            break;
        }
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat info;
        if (fstatat(dirfd(listing), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            why = prefix + name + " cannot be read: " + std::strerror(errno);
            ok = false;
            break;
        }
        TreeEntry item;
        item.path = prefix + name;
        if (S_ISREG(info.st_mode)) {
            item.kind = TreeEntry::Kind::File;
            item.size = static_cast<std::uint64_t>(info.st_size);
        } else if (S_ISDIR(info.st_mode)) {
            item.kind = TreeEntry::Kind::Folder;
        } else if (S_ISLNK(info.st_mode)) {
            item.kind = TreeEntry::Kind::Link;
        } else {
            item.kind = TreeEntry::Kind::Other;
        }
        // Added before the descent, so a folder comes before its contents: "a", then "a/b".
        entries.push_back(item);
        if (item.kind == TreeEntry::Kind::Folder) {
            // Opened relative to the listed folder. If the name has become a link since fstatat,
            // the open fails and so does the whole listing.
            const int child =
                openat(dirfd(listing), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child < 0) {
                why = "the folder " + item.path + " cannot be read: " + std::strerror(errno);
                ok = false;
                break;
            }
            // The child's descriptor now belongs to the call. Each level keeps its own open
            // meanwhile, so a tree needs as many descriptors as it is deep.
            if (!ListFolder(child, item.path + "/", entries, why)) {
                ok = false;
                break;
            }
        }
    }
    closedir(listing);
    return ok;
}

} // namespace

bool ListFileTree(const std::string& root, std::vector<TreeEntry>& entries, std::string& why) {
    entries.clear();
    // Without O_NOFOLLOW: the root itself may be a link to a folder, unlike anything below it.
    const int folder = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        why = "the folder " + root + " cannot be read: " + std::strerror(errno);
        return false;
    }
    // The empty prefix makes the listed paths relative to `root`.
    return ListFolder(folder, std::string(), entries, why);
}

} // namespace platform
