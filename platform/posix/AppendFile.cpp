#include "platform/AppendFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// A descriptor closed on destruction.
struct Descriptor {
    explicit Descriptor(int fd = -1) : fd(fd) {}
    ~Descriptor() { Reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    void Reset(int next = -1) {
        if (fd >= 0)
            close(fd);
        fd = next;
    }
    int Release() {
        const int out = fd;
        fd = -1;
        return out;
    }
    int fd;
};

// A folder is only walked through, so search permission is enough where
// O_PATH exists; O_NOFOLLOW makes a link fail instead of being followed.
#ifdef O_PATH
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
#else
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
#endif

bool IsLinkAt(int folder, const char* name) {
    struct stat info {};
    return fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode);
}

std::vector<std::string> Components(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Whether the file's last byte is anything but a line break; false for an
// empty file or one that cannot be read.
bool LacksLastLineBreak(int fd) {
    struct stat info {};
    if (fstat(fd, &info) != 0 || info.st_size <= 0)
        return false;
    char last = '\n';
    ssize_t n;
    do
        n = pread(fd, &last, 1, info.st_size - 1);
    while (n < 0 && errno == EINTR);
    return n == 1 && last != '\n';
}

// Holds flock's exclusive lock on the file while it lives. A file system
// without locks leaves it unlocked; the line is still written.
struct Turn {
    explicit Turn(int fd) : fd(fd) {
        int result;
        do
            result = flock(fd, LOCK_EX);
        while (result != 0 && errno == EINTR);
        locked = result == 0;
    }
    ~Turn() {
        if (locked)
            flock(fd, LOCK_UN);
    }
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;
    int fd;
    bool locked;
};

} // namespace

struct AppendFile::Impl {
    int fd = -1;
    std::string error;

    bool Fail(std::string why) {
        error = std::move(why);
        return false;
    }
};

AppendFile::AppendFile() : impl(new Impl) {}

AppendFile::~AppendFile() {
    if (impl->fd >= 0)
        close(impl->fd);
}

bool AppendFile::Open(const std::string& path) {
    if (impl->fd >= 0) {
        close(impl->fd);
        impl->fd = -1;
    }
    impl->error.clear();
    const std::vector<std::string> parts = Components(path);
    if (parts.empty() || path.back() == '/')
        return impl->Fail("it is not a file name");

    // Walk the folders from the root (or the working folder) one by one.
    const bool absolute = path[0] == '/';
    Descriptor folder(absolute ? open("/", kFolderFlags) : -1);
    if (absolute && folder.fd < 0)
        return impl->Fail(std::string("/: ") + std::strerror(errno));
    std::string walked = absolute ? "/" : "";
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        const int at = absolute || i > 0 ? folder.fd : AT_FDCWD;
        walked += parts[i];
        const int next = openat(at, parts[i].c_str(), kFolderFlags);
        if (next < 0) {
            const int error = errno;
            if (IsLinkAt(at, parts[i].c_str()))
                return impl->Fail("a folder of the path is a symbolic link: " + walked);
            return impl->Fail(walked + ": " + std::strerror(error));
        }
        folder.Reset(next);
        walked += '/';
    }

    // Read and write: Append reads the last byte to see whether a line break
    // is missing. O_NONBLOCK keeps a FIFO placed at the name from blocking
    // the open; the type check then refuses it.
    const int at = parts.size() > 1 || absolute ? folder.fd : AT_FDCWD;
    const char* name = parts.back().c_str();
    Descriptor file(
        openat(at, name, O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600));
    if (file.fd < 0) {
        const int error = errno;
        if (IsLinkAt(at, name))
            return impl->Fail("it is a symbolic link");
        return impl->Fail(std::strerror(error));
    }
    struct stat info {};
    if (fstat(file.fd, &info) != 0)
        return impl->Fail(std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        return impl->Fail("it is not a regular file");
    if (info.st_uid != geteuid())
        return impl->Fail("it belongs to another user (uid " + std::to_string(info.st_uid) + ")");
    if (info.st_nlink != 1)
        return impl->Fail("it has " + std::to_string(info.st_nlink) + " names (hard links)");
    const int flags = fcntl(file.fd, F_GETFL);
    if (flags < 0 || fcntl(file.fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return impl->Fail(std::strerror(errno));
    impl->fd = file.Release();
    return true;
}

bool AppendFile::IsOpen() const {
    return impl->fd >= 0;
}

const std::string& AppendFile::Error() const {
    return impl->error;
}

bool AppendFile::Append(const std::string& text) {
    if (impl->fd < 0)
        return false;
    // O_APPEND alone keeps one write whole, but a reader beside a write in
    // progress may see its first pages without the rest: the last byte is
    // read only within the turn.
    const Turn turn(impl->fd);
    const std::string line = LacksLastLineBreak(impl->fd) ? "\n" + text : text;
    std::size_t done = 0;
    bool whole = true;
    while (done < line.size()) {
        ssize_t n = write(impl->fd, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        if (static_cast<std::size_t>(n) < line.size() - done)
            whole = false;
        done += static_cast<std::size_t>(n);
    }
    return whole;
}

} // namespace platform
