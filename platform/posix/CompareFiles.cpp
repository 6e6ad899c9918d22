/*
 * Tells how a destination file stands against its source, and looks up the state or identity of
 * single paths. CompareFiles goes from cheap tests to costly ones: presence, type, modification
 * time, size, and the bytes only when all of those agree. A file that cannot be opened or is not
 * regular counts as Older. While the bytes are compared, the source's also pass through
 * CheckedCompare, which has to agree before Same is returned.
 */
#include "platform/CompareFiles.h"

#include "CheckedCompare.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

class ReadFd {
public:
    // O_NONBLOCK keeps a FIFO from blocking the open; O_NOFOLLOW makes a link fail to open, so
    // CompareFiles calls it Older.
    explicit ReadFd(const std::string& path)
        : fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC)) {}
    ~ReadFd() {
        if (fd >= 0)
            close(fd); // read only: nothing is lost when the close fails
    }
    ReadFd(const ReadFd&) = delete;
    ReadFd& operator=(const ReadFd&) = delete;
    int get() const { return fd; }

private:
    int fd;
};

// Fills `buffer` from `fd` as far as the file goes; the count read, or -1.
ssize_t ReadFull(int fd, char* buffer, std::size_t size) {
    std::size_t done = 0;
    // read may return less than asked before the end of the file. Without this loop, equal files
    // read in different portions would look unequal in SameBytes.
    while (done < size) {
        const ssize_t n = read(fd, buffer + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

constexpr std::size_t kCompareChunk = 64 * 1024;

// The bytes of `first` are also handed to `checked` as they are read.
bool SameBytes(int first, int second, CheckedCompare& checked) {
    constexpr std::size_t kChunk = kCompareChunk;
    static char a[kChunk];
    static char b[kChunk];
    for (;;) {
        char* const from = checked.Buffer(a);
        const ssize_t n = ReadFull(first, from, kChunk);
        if (n > 0)
            checked.Read(static_cast<std::size_t>(n)); // hashed while the other side is read
        const ssize_t m = ReadFull(second, b, kChunk);
        if (n < 0 || m < 0 || n != m)
            return false;
        // Both sides are at their end here, since n equals m. A file of 100000 bytes takes rounds
        // of 65536, 34464 and 0, and only the last asks for the verdict on the whole.
        if (n == 0)
            return checked.Matches();
        if (std::memcmp(from, b, static_cast<std::size_t>(n)) != 0)
            return false;
    }
}

} // namespace

FileComparison CompareFiles(const std::string& source, const std::string& destination) {
    struct stat there {};
    // lstat sees a dangling link as present. Errors other than a missing path give Older, not
    // Absent.
    if (lstat(destination.c_str(), &there) != 0)
        return errno == ENOENT || errno == ENOTDIR ? FileComparison::Absent : FileComparison::Older;
    ReadFd to(destination);
    ReadFd from(source);
    struct stat toStat {};
    struct stat fromStat {};
    if (to.get() < 0 || from.get() < 0 || fstat(to.get(), &toStat) != 0 ||
        fstat(from.get(), &fromStat) != 0 || !S_ISREG(toStat.st_mode) || !S_ISREG(fromStat.st_mode))
        return FileComparison::Older;
    const timespec& toTime = toStat.st_mtim;
    const timespec& fromTime = fromStat.st_mtim;
    if (toTime.tv_sec != fromTime.tv_sec || toTime.tv_nsec != fromTime.tv_nsec) {
        // Nanoseconds count only within the same second: 10 s 5 ns is newer than 9 s 900 ns.
        const bool newer = toTime.tv_sec != fromTime.tv_sec ? toTime.tv_sec > fromTime.tv_sec
                                                            : toTime.tv_nsec > fromTime.tv_nsec;
        return newer ? FileComparison::Newer : FileComparison::Older;
    }
    if (toStat.st_size != fromStat.st_size)
        return FileComparison::Older;
    // A checked source that is not what was checked is never Same: its copy
    // is then tried, and fails saying so.
    CheckedCompare checked(source, kCompareChunk);
    if (checked.Refused())
        return FileComparison::Older;
    return SameBytes(from.get(), to.get(), checked) ? FileComparison::Same : FileComparison::Older;
}

PathState LookUpPath(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0)
        return PathState::Present;
    return errno == ENOENT || errno == ENOTDIR ? PathState::Absent : PathState::Failed;
}

bool IdentifyFolder(const std::string& path, FolderIdentity& identity) {
    struct stat st {};
    // stat follows links, so a link to a folder gets that folder's device and inode.
    if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    identity.volume = static_cast<std::uint64_t>(st.st_dev);
    identity.index = static_cast<std::uint64_t>(st.st_ino);
    return true;
}

} // namespace platform
