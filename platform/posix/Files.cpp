// Files and folders over POSIX. Paths are used as given: a backslash is an
// ordinary byte of a name here (and a Shift-JIS trail byte may be 0x5C), so
// nothing is translated.
#include "platform/Files.h"

#include "platform/Paths.h"
#include "platform/Text.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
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
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return false;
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
    if (!found)
        return false;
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
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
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

bool CopyFileOverwrite(const std::string& source, const std::string& destination) {
    Fd from(open(source.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat sourceStat {};
    if (!from.valid() || fstat(from.get(), &sourceStat) != 0 || S_ISDIR(sourceStat.st_mode))
        return false;

    // Windows refuses to replace a read-only file, and a folder is never
    // replaced by a file. The write bits are checked as well as access(),
    // which grants everything to root.
    struct stat destinationStat {};
    if (stat(destination.c_str(), &destinationStat) == 0) {
        if (S_ISDIR(destinationStat.st_mode))
            return false;
        if ((destinationStat.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
            access(destination.c_str(), W_OK) != 0)
            return false;
    }

    // The temporary file lives beside the destination so that the rename
    // stays on one file system and replaces the destination in one step.
    const std::size_t slash = destination.find_last_of('/');
    std::string temp = (slash == std::string::npos ? std::string() : destination.substr(0, slash + 1)) +
                       ".quarnel-copy-XXXXXX";
    Fd to(mkostemp(&temp[0], O_CLOEXEC));
    if (!to.valid())
        return false;

    timespec times[2] = {sourceStat.st_atim, sourceStat.st_mtim};
    bool ok = CopyData(from.get(), to.get()) && fchmod(to.get(), sourceStat.st_mode & 0777) == 0 &&
              futimens(to.get(), times) == 0;
    ok = to.Close() && ok;
    ok = ok && rename(temp.c_str(), destination.c_str()) == 0;
    if (!ok)
        unlink(temp.c_str());
    return ok;
}

std::string ExecutablePath() {
    // GetModuleFileNameA fills a buffer of 512 characters, terminator included.
    char buffer[512];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer)
        return std::string();
    return std::string(buffer, static_cast<std::size_t>(length));
}

} // namespace platform
