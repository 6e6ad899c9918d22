/*
 * Writes bytes to a new, uniquely named file in /tmp and hands back its path; when the writing
 * fails, the partial file is removed, `path` is cleared and `why` gives the reason.
 */
#include "platform/Files.h"
#include "platform/ProductNames.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

bool WritePrivateFile(const std::string& bytes, const std::string& name, const std::string& extension,
                      std::string& path, std::string& why) {
    // mkstemps opens with O_EXCL and mode 0600 whatever the umask.
    std::string pattern = "/tmp/" + ProductNamesInUse().name + "-" + name + "XXXXXX" + extension;
    // mkstemps replaces the X's in place, so it needs a writable, terminated buffer. The suffix
    // length tells it where they end: with ".sh" it passes over the last 3 characters.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int fd = mkstemps(buffer.data(), static_cast<int>(extension.size()));
    if (fd < 0) {
        why = std::string("a private file cannot be made in /tmp: ") + std::strerror(errno);
        return false;
    }
    path = buffer.data();
    std::size_t done = 0;
    int error = 0;
    while (done < bytes.size() && error == 0) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            error = errno;
        else if (n == 0)
            error = ENOSPC;
        else
            done += static_cast<std::size_t>(n);
    }
    // close can report a write error too, but an earlier error is kept as the first cause.
    if (close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        why = path + " cannot be written: " + std::strerror(error);
        unlink(path.c_str());
        path.clear();
        return false;
    }
    return true;
}

} // namespace platform
