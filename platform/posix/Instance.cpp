// The single-instance guard on POSIX: an flock on "<name>.lock" in the user's
// runtime folder. The kernel drops the lock with the last descriptor, so a
// crashed holder frees it; the descriptor is close-on-exec, so no child keeps
// it alive. The lock file itself stays; only the lock on it counts.
#include "platform/Instance.h"

#include "platform/ProductNames.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

struct InstanceLock::Impl {
    int fd = -1;
    ~Impl() {
        if (fd >= 0)
            close(fd);
    }
};

namespace {

// `folder` opened, when it is a folder (not a symbolic link) of this user
// that no one else may enter: mode 0700 (0777 masked). -1 otherwise.
int OpenPrivateFolder(const std::string& folder) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid() ||
        (info.st_mode & 0777) != 0700) {
        close(fd);
        return -1;
    }
    return fd;
}

// A folder that only this user can write to, as a descriptor: $XDG_RUNTIME_DIR
// when it is set and is such a folder (another user's, or one that others
// may enter, would let them hold the lock and keep the dialog from
// starting), else "<name>-<uid>" (ProductNames.h) in $TMPDIR or /tmp, made
// with mode 0700.
// A folder of that name that is a symbolic link, belongs to someone else or
// lets others in is not used. -1 when there is no such folder.
int OpenLockFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') {
        int fd = OpenPrivateFolder(runtime);
        if (fd >= 0)
            return fd;
    }
    const char* temp = std::getenv("TMPDIR");
    std::string folder = (temp && temp[0] == '/') ? temp : "/tmp";
    folder += "/" + ProductNamesInUse().name + "-" + std::to_string(geteuid());
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return -1;
    return OpenPrivateFolder(folder);
}

} // namespace

InstanceLock::InstanceLock() = default;
InstanceLock::~InstanceLock() = default;

InstanceLock::Result InstanceLock::Acquire(const std::string& name) {
    Release();
    if (name.empty() || name.find('/') != std::string::npos)
        return Result::Failed;
    int folder = OpenLockFolder();
    if (folder < 0)
        return Result::Failed;
    int fd = openat(folder, (name + ".lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    close(folder);
    if (fd < 0)
        return Result::Failed;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return Result::Failed;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        close(fd);
        return error == EWOULDBLOCK ? Result::AlreadyRunning : Result::Failed;
    }
    impl = std::make_unique<Impl>();
    impl->fd = fd;
    return Result::Acquired;
}

void InstanceLock::Release() {
    impl.reset();
}

} // namespace platform
