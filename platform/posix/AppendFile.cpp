#include "platform/AppendFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

struct AppendFile::Impl {
    int fd = -1;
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
    // O_NOFOLLOW refuses a symbolic link; O_NONBLOCK keeps a FIFO placed at
    // the path from blocking the open, and the type check then refuses it.
    int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return false;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(fd);
        return false;
    }
    impl->fd = fd;
    return true;
}

bool AppendFile::IsOpen() const {
    return impl->fd >= 0;
}

bool AppendFile::Append(const std::string& text) {
    if (impl->fd < 0)
        return false;
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(impl->fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace platform
