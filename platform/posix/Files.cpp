// Files and folders over POSIX. Paths are used as given: a backslash is an
// ordinary byte of a name here (and a Shift-JIS trail byte may be 0x5C), so
// nothing is translated.
#include "platform/Files.h"

#include "platform/Paths.h"
#include "platform/Text.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

struct FolderListing::Impl {
    DIR* dir = nullptr;
    std::string folder;
    ~Impl() {
        if (dir)
            closedir(dir);
    }
};

FolderListing::FolderListing() = default;
FolderListing::~FolderListing() = default;

bool FolderListing::Open(const std::string& folder) {
    impl.reset();
    failed = false;
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) {
        // Only a folder that is not there is an empty listing; one that
        // cannot be read or named (EACCES, ENAMETOOLONG, ELOOP, EMFILE ...)
        // is a failure.
        failed = errno != ENOENT && errno != ENOTDIR;
        return false;
    }
    impl = std::make_unique<Impl>();
    impl->dir = dir;
    impl->folder = folder;
    return true;
}

// A symbolic link counts as what it points to, as Windows follows a link or
// junction to a folder when listing it; a dangling link is a file (copying it
// then fails). d_type spares a stat call for everything but links and file
// systems that leave it unknown.
bool FolderListing::Next(FolderEntry& entry) {
    if (!impl || !impl->dir)
        return false;
    errno = 0;
    const dirent* found = readdir(impl->dir);
    if (!found) {
        // readdir gives null at the end and on an error; only errno tells.
        failed = errno != 0;
        return false;
    }
    entry.name = found->d_name;
    if (found->d_type == DT_DIR) {
        entry.isFolder = true;
    } else if (found->d_type == DT_LNK || found->d_type == DT_UNKNOWN) {
        struct stat st {};
        const std::string full = impl->folder + entry.name;
        entry.isFolder = stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    } else {
        entry.isFolder = false;
    }
    return true;
}

bool PathExists(const std::string& path) {
    if (path.empty() || EndsWithSeparator(path))
        return false;
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

bool FindFileAnyCase(std::string& path) {
    if (PathExists(path))
        return true;
    if (path.empty() || EndsWithSeparator(path))
        return false;
    // '/' is never the trail byte of a Shift-JIS character (those start at 0x40).
    const std::size_t slash = path.rfind('/');
    const std::string prefix = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = path.substr(prefix.size());
    DIR* folder = opendir(prefix.empty() ? "." : prefix.c_str());
    if (!folder)
        return false;
    std::string best;
    while (const dirent* entry = readdir(folder)) {
        const std::string candidate = entry->d_name;
        if (EqualsNoCase(candidate, name) && (best.empty() || candidate < best))
            best = candidate;
    }
    closedir(folder);
    if (best.empty())
        return false;
    path = prefix + best;
    return true;
}

bool AccessExists(const std::string& path) {
    return !path.empty() && access(path.c_str(), F_OK) == 0;
}

bool MakeFolder(const std::string& path) {
    return !path.empty() && mkdir(path.c_str(), 0777) == 0;
}

bool RemoveFile(const std::string& path) {
    struct stat st {};
    if (path.empty() || lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    return unlink(path.c_str()) == 0;
}

bool CreateEmptyFile(const std::string& path) {
    if (path.empty())
        return false;
    // unlink removes a link itself. O_EXCL fails on anything at the path,
    // a link included, so a name taken again after the unlink is left alone.
    if (unlink(path.c_str()) != 0 && errno != ENOENT)
        return false;
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    return close(fd) == 0;
}

namespace {

// An open descriptor that closes itself.
class Fd {
public:
    explicit Fd(int fd = -1) : fd(fd) {}
    ~Fd() {
        if (fd >= 0)
            close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd; }
    bool valid() const { return fd >= 0; }
    Fd(Fd&& other) noexcept : fd(other.Release()) {}
    Fd& operator=(Fd&& other) noexcept {
        Reset(other.Release());
        return *this;
    }
    int Release() {
        int old = fd;
        fd = -1;
        return old;
    }
    void Reset(int next) {
        if (fd >= 0)
            close(fd);
        fd = next;
    }
    // Closes now and reports whether the close (the last write-back) worked.
    bool Close() {
        int old = fd;
        fd = -1;
        return old < 0 || close(old) == 0;
    }

private:
    int fd;
};

// The last-write time of a file opened for reading. Folders do not count:
// Windows opens no folder for plain reading.
bool ReadableFileTime(const std::string& path, timespec& time) {
    Fd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (!fd.valid() || fstat(fd.get(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    time = st.st_mtim;
    return true;
}

bool CopyData(int from, int to) {
    bool useCopyRange = true;
    char buffer[64 * 1024];
    for (;;) {
        if (useCopyRange) {
            ssize_t n = copy_file_range(from, nullptr, to, nullptr, 1 << 30, 0);
            if (n > 0)
                continue;
            if (n == 0)
                return true;
            // Not offered between these two files: copy by hand from the
            // current offsets on.
            if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP ||
                errno == EPERM) {
                useCopyRange = false;
                continue;
            }
            if (errno == EINTR)
                continue;
            return false;
        }
        ssize_t n = read(from, buffer, sizeof buffer);
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        for (ssize_t done = 0; done < n;) {
            ssize_t written = write(to, buffer + done, static_cast<std::size_t>(n - done));
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            done += written;
        }
    }
}

} // namespace

bool IsNewerThan(const std::string& first, const std::string& second) {
    timespec firstTime{};
    timespec secondTime{};
    if (!ReadableFileTime(first, firstTime) || !ReadableFileTime(second, secondTime))
        return false;
    if (firstTime.tv_sec != secondTime.tv_sec)
        return firstTime.tv_sec > secondTime.tv_sec;
    return firstTime.tv_nsec > secondTime.tv_nsec;
}

namespace {

// Named temporary files of a copy: the prefix and six letters or digits.
constexpr char kTempPrefix[] = ".quarnel-copy-";
constexpr std::size_t kTempNameLength = sizeof kTempPrefix - 1 + 6;

bool IsTempName(const char* name) {
    return std::strncmp(name, kTempPrefix, sizeof kTempPrefix - 1) == 0 &&
           std::strlen(name) == kTempNameLength;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The source's data, mode and times written into `to`.
bool FillCopy(int from, const struct stat& sourceStat, int to) {
    const timespec times[2] = {sourceStat.st_atim, sourceStat.st_mtim};
    return CopyData(from, to) && fchmod(to, sourceStat.st_mode & 0777) == 0 && futimens(to, times) == 0;
}

// Six characters for a temporary name, different in every process.
std::string TempSuffix() {
    static std::minstd_rand generator(static_cast<unsigned>(getpid()) * 2654435761u ^
                                      static_cast<unsigned>(time(nullptr)));
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string suffix(6, ' ');
    for (char& c : suffix)
        c = letters[generator() % (sizeof letters - 1)];
    return suffix;
}

// `name` in the folder: relative to `folderFd`, or below `folder` for AT_FDCWD.
std::string InFolder(int folderFd, const std::string& folder, const std::string& name) {
    return folderFd == AT_FDCWD ? folder + name : name;
}

// Gives the whole unnamed file `file` the name `name`: directly when the name
// is free, otherwise under a temporary name that then replaces the old file
// in one rename, so the old file is never torn.
bool LinkIntoPlace(int file, int folderFd, const std::string& folder, const std::string& name) {
    char procPath[64];
    std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", file);
    const std::string destination = InFolder(folderFd, folder, name);
    if (linkat(AT_FDCWD, procPath, folderFd, destination.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    if (errno != EEXIST)
        return false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string temp = InFolder(folderFd, folder, kTempPrefix + TempSuffix());
        if (linkat(AT_FDCWD, procPath, folderFd, temp.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        if (renameat(folderFd, temp.c_str(), folderFd, destination.c_str()) == 0)
            return true;
        unlinkat(folderFd, temp.c_str(), 0);
        return false;
    }
    return false;
}

// Copies into the file `name` of the folder `folderFd` (AT_FDCWD: of the path
// `folder`, "" for the working folder). The data goes into an unnamed file
// (O_TMPFILE) which gets its name only when it is whole, so a copy that fails
// or is killed leaves nothing. Where the file system refuses unnamed files
// the data goes into a named temporary file, locked while it is written so
// that RemoveStaleCopies of an overlapping run leaves it alone.
bool CopyInto(int from, const struct stat& sourceStat, int folderFd, const std::string& folder,
              const std::string& name) {
    const std::string here = folderFd == AT_FDCWD && !folder.empty() ? folder : std::string(".");
    // The file is named through /proc; without it the named way is taken.
    static const bool haveProc = access("/proc/self/fd", X_OK) == 0;
    if (haveProc) {
        Fd unnamed(openat(folderFd, here.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
        if (unnamed.valid()) {
            // The lock covers the moment it carries a temporary name.
            flock(unnamed.get(), LOCK_EX);
            return FillCopy(from, sourceStat, unnamed.get()) &&
                   LinkIntoPlace(unnamed.get(), folderFd, folder, name);
        }
        // EOPNOTSUPP: the file system has no unnamed files; EISDIR or
        // EINVAL: the kernel does not know O_TMPFILE.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return false;
    }

    std::string temp;
    Fd to;
    for (int attempt = 0; attempt < 100 && !to.valid(); ++attempt) {
        temp = InFolder(folderFd, folder, kTempPrefix + TempSuffix());
        to = Fd(openat(folderFd, temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!to.valid() && errno != EEXIST)
            return false;
    }
    if (!to.valid())
        return false;
    flock(to.get(), LOCK_EX);
    bool ok = FillCopy(from, sourceStat, to.get());
    ok = ok && renameat(folderFd, temp.c_str(), folderFd, InFolder(folderFd, folder, name).c_str()) == 0;
    if (!ok) {
        // The reason of the failure, not of the clean-up, is what LastErrorText tells.
        const int reason = errno;
        unlinkat(folderFd, temp.c_str(), 0);
        errno = reason;
    }
    // Closed after the rename: the lock holds until the file has its name.
    return to.Close() && ok;
}

// Windows refuses to replace a read-only file, and a folder is never
// replaced by a file. The write bits are checked as well as access(), which
// grants everything to root. `followLinks` false: a link at the destination
// is refused as well.
bool MayReplace(int folderFd, const std::string& destination, bool followLinks) {
    struct stat st {};
    if (fstatat(folderFd, destination.c_str(), &st, followLinks ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (S_ISDIR(st.st_mode) || S_ISLNK(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : ELOOP;
        return false;
    }
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
        faccessat(folderFd, destination.c_str(), W_OK, 0) != 0) {
        errno = EACCES;
        return false;
    }
    return true;
}

Fd OpenSource(const std::string& source, struct stat& sourceStat) {
    Fd from(open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (!from.valid() || fstat(from.get(), &sourceStat) != 0 || S_ISDIR(sourceStat.st_mode))
        return Fd();
    return from;
}

} // namespace

bool CopyFileOverwrite(const std::string& source, const std::string& destination) {
    struct stat sourceStat {};
    Fd from = OpenSource(source, sourceStat);
    if (!from.valid() || !MayReplace(AT_FDCWD, destination, true))
        return false;
    // The temporary file lives beside the destination so that the link or
    // rename stays on one file system and replaces the destination in one step.
    const std::string folder = FolderOf(destination);
    return CopyInto(from.get(), sourceStat, AT_FDCWD, folder, destination.substr(folder.size()));
}

void RemoveStaleCopies(const std::string& folder) {
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return;
    const int dirFd = dirfd(dir);
    while (const dirent* found = readdir(dir)) {
        if (!IsTempName(found->d_name))
            continue;
        Fd fd(openat(dirFd, found->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat st {};
        if (!fd.valid() || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        // A running copy holds its lock until the rename; a killed one has
        // lost it with its process.
        if (flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        // Still the same file under that name (not renamed and replaced since).
        struct stat now {};
        if (fstatat(dirFd, found->d_name, &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_ino == st.st_ino &&
            now.st_dev == st.st_dev)
            unlinkat(dirFd, found->d_name, 0);
    }
    closedir(dir);
}

struct GuardedFolder::Impl {
    Fd fd;
};

GuardedFolder::GuardedFolder() = default;
GuardedFolder::~GuardedFolder() = default;
GuardedFolder::GuardedFolder(GuardedFolder&&) noexcept = default;
GuardedFolder& GuardedFolder::operator=(GuardedFolder&&) noexcept = default;

bool GuardedFolder::OpenRoot(const std::string& root) {
    impl.reset();
    Fd fd(open(root.empty() ? "." : root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid())
        return false;
    impl = std::make_unique<Impl>();
    impl->fd = std::move(fd);
    path = root;
    AddTrailingSeparator(path);
    return true;
}

bool GuardedFolder::OpenChild(const GuardedFolder& parent, const std::string& name, bool create) {
    impl.reset();
    if (!parent.impl || name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        return false;
    const int parentFd = parent.impl->fd.get();
    if (create && mkdirat(parentFd, name.c_str(), 0777) != 0 && errno != EEXIST)
        return false;
    // O_NOFOLLOW refuses a link as the last component; O_DIRECTORY anything
    // but a folder.
    Fd fd(openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid())
        return false;
    impl = std::make_unique<Impl>();
    impl->fd = std::move(fd);
    path = parent.path + name + '/';
    return true;
}

bool GuardedFolder::CopyFileInto(const std::string& source, const std::string& name) const {
    if (!impl || name.empty() || name.find('/') != std::string::npos)
        return false;
    struct stat sourceStat {};
    Fd from = OpenSource(source, sourceStat);
    // A link at the name is refused; renameat would replace the link itself,
    // but the user who planted it would expect the target written.
    if (!from.valid() || !MayReplace(impl->fd.get(), name, false))
        return false;
    return CopyInto(from.get(), sourceStat, impl->fd.get(), std::string(), name);
}

std::string ExecutablePath() {
    // The system's whole path length: no cap of our own below it.
    char buffer[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer)
        return std::string();
    return std::string(buffer, static_cast<std::size_t>(length));
}

} // namespace platform
