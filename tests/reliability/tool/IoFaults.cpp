// Preloaded into the installer by the fault harness and the sync-order test
// (LD_PRELOAD). Every file-system call the program makes through the C
// library is counted, from 1 on, and may be failed, followed by a kill, or
// recorded. Set by the environment:
//   QUARNEL_FAULT_AT=n[,m...]   calls n (and m...) fail with QUARNEL_FAULT_ERRNO
//                               (a number; EIO when unset) and do nothing; a
//                               failed close or closedir still closes, as Linux does
//   QUARNEL_FAULT_KILL_AFTER=n  call n is made, then the process kills itself
//   QUARNEL_FAULT_COUNT_FILE=f  the number of calls is written to f at exit
//   QUARNEL_FAULT_NO_COPY_RANGE=1  copy_file_range is refused (EXDEV), so the
//                               copies read and write
//   QUARNEL_FAULT_SKIP_SYNC=1   fsync, fdatasync and syncfs report success without
//                               syncing (the harness cannot see what a sync did,
//                               and a thousand runs must not wait for the disk)
//   QUARNEL_FAULT_SWAP=SUFFIX|FILE|n  before the n-th open of a path that ends
//                               with SUFFIX, FILE is renamed over that path (a
//                               file swapped from outside between two opens)
//   QUARNEL_FAULT_OPEN_FAILS=SUFFIX  every open of a path that ends with
//                               SUFFIX fails with QUARNEL_FAULT_ERRNO (a file
//                               that is there but cannot be read)
//   QUARNEL_FAULT_RECORD=f      the calls that make data or names durable or
//                               change them are written to f, one line each:
//                                 data DEV:INO           data written into a file
//                                 fsync DEV:INO          a file or folder synced
//                                 syncfs DEV             a whole file system synced
//                                 name DEV:INO DIR PATH  a name given to a file or
//                                                        folder (DIR is DEV:INO of its folder)
//                                 unname DIR PATH        a name removed
//                               (PATH as the program gave it.)
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

long callCount = 0;
long faultAt[8] = {};
int faultCount = 0;
int faultErrno = EIO;
long killAfter = 0;
bool noCopyRange = false;
bool skipSync = false;
int recordFd = -1;
const char* countFile = nullptr;
char swapSuffix[1024] = {};
char swapFile[1024] = {};
long swapAt = 0;
long swapOpens = 0;
char failingSuffix[1024] = {};

template <typename F> F Real(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

__attribute__((constructor)) void Setup() {
    if (const char* at = std::getenv("QUARNEL_FAULT_AT")) {
        for (char* next = const_cast<char*>(at); *next && faultCount < 8;) {
            faultAt[faultCount++] = std::strtol(next, &next, 10);
            if (*next == ',')
                ++next;
            else
                break;
        }
    }
    if (const char* e = std::getenv("QUARNEL_FAULT_ERRNO"))
        faultErrno = std::atoi(e);
    if (const char* k = std::getenv("QUARNEL_FAULT_KILL_AFTER"))
        killAfter = std::atol(k);
    noCopyRange = std::getenv("QUARNEL_FAULT_NO_COPY_RANGE") != nullptr;
    skipSync = std::getenv("QUARNEL_FAULT_SKIP_SYNC") != nullptr;
    countFile = std::getenv("QUARNEL_FAULT_COUNT_FILE");
    if (const char* swap = std::getenv("QUARNEL_FAULT_SWAP")) {
        const char* bar = std::strchr(swap, '|');
        const char* last = bar ? std::strrchr(swap, '|') : nullptr;
        if (bar && last != bar && static_cast<std::size_t>(bar - swap) < sizeof swapSuffix &&
            static_cast<std::size_t>(last - bar - 1) < sizeof swapFile) {
            std::memcpy(swapSuffix, swap, static_cast<std::size_t>(bar - swap));
            std::memcpy(swapFile, bar + 1, static_cast<std::size_t>(last - bar - 1));
            swapAt = std::atol(last + 1);
        }
    }
    if (const char* failing = std::getenv("QUARNEL_FAULT_OPEN_FAILS"))
        std::snprintf(failingSuffix, sizeof failingSuffix, "%s", failing);
    if (const char* record = std::getenv("QUARNEL_FAULT_RECORD"))
        recordFd = static_cast<int>(
            syscall(SYS_openat, AT_FDCWD, record, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
}

__attribute__((destructor)) void Finish() {
    if (!countFile)
        return;
    char text[32];
    const int length = std::snprintf(text, sizeof text, "%ld\n", callCount);
    const int fd =
        static_cast<int>(syscall(SYS_openat, AT_FDCWD, countFile, O_WRONLY | O_CREAT | O_TRUNC, 0644));
    if (fd >= 0) {
        syscall(SYS_write, fd, text, length);
        syscall(SYS_close, fd);
    }
}

// Counts the call; true when it is to fail (errno is then set).
bool Fault() {
    ++callCount;
    for (int i = 0; i < faultCount; ++i) {
        if (faultAt[i] == callCount) {
            errno = faultErrno;
            return true;
        }
    }
    return false;
}

// After a call was made: the kill, if this was its call.
void AfterCall() {
    if (killAfter != 0 && callCount == killAfter)
        syscall(SYS_kill, syscall(SYS_getpid), SIGKILL);
}

void Record(const char* format, ...) {
    if (recordFd < 0)
        return;
    const int saved = errno;
    char line[4200];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (length > 0)
        syscall(SYS_write, recordFd, line, length < static_cast<int>(sizeof line) ? length : sizeof line - 1);
    errno = saved;
}

// "DEV:INO" of an open file, or of `path` relative to `dirFd` (not followed).
struct Id {
    char text[48] = "?";
    bool isFolder = false;
    unsigned long long device = 0;
};

Id IdOf(int dirFd, const char* path, int flags) {
    Id id;
    struct stat st {};
    const long r = path ? syscall(SYS_newfstatat, dirFd, path, &st, flags) : syscall(SYS_fstat, dirFd, &st);
    if (r == 0) {
        std::snprintf(id.text, sizeof id.text, "%llu:%llu", static_cast<unsigned long long>(st.st_dev),
                      static_cast<unsigned long long>(st.st_ino));
        id.isFolder = S_ISDIR(st.st_mode);
        id.device = st.st_dev;
    }
    return id;
}

// The folder that holds `path` (relative to `dirFd`).
Id FolderOf(int dirFd, const char* path) {
    char parent[4096];
    std::snprintf(parent, sizeof parent, "%s", path);
    char* slash = std::strrchr(parent, '/');
    if (!slash)
        return IdOf(dirFd, ".", 0);
    if (slash == parent)
        slash[1] = '\0';
    else
        *slash = '\0';
    return IdOf(dirFd, parent, 0);
}

bool Recording() {
    return recordFd >= 0;
}

bool NotThere(int dirFd, const char* path) {
    struct stat st {};
    return syscall(SYS_newfstatat, dirFd, path, &st, AT_SYMLINK_NOFOLLOW) != 0;
}

} // namespace

extern "C" {

int openat(int dirFd, const char* path, int flags, ...) {
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        mode = va_arg(args, mode_t);
        va_end(args);
    }
    static auto real = Real<int (*)(int, const char*, int, ...)>("openat");
    if (swapAt != 0 && path) {
        const std::size_t length = std::strlen(path);
        const std::size_t suffix = std::strlen(swapSuffix);
        if (length >= suffix && std::strcmp(path + length - suffix, swapSuffix) == 0 && ++swapOpens == swapAt)
            syscall(SYS_renameat, AT_FDCWD, swapFile, dirFd, path);
    }
    if (failingSuffix[0] && path) {
        const std::size_t length = std::strlen(path);
        const std::size_t suffix = std::strlen(failingSuffix);
        if (length >= suffix && std::strcmp(path + length - suffix, failingSuffix) == 0) {
            ++callCount;
            errno = faultErrno;
            return -1;
        }
    }
    if (Fault())
        return -1;
    const bool created = (flags & O_CREAT) && !(flags & O_TMPFILE) && Recording() && NotThere(dirFd, path);
    const int fd = real(dirFd, path, flags, mode);
    if (fd >= 0 && created)
        Record("name %s %s %s\n", IdOf(fd, nullptr, 0).text, FolderOf(dirFd, path).text, path);
    AfterCall();
    return fd;
}

int open(const char* path, int flags, ...) {
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        mode = va_arg(args, mode_t);
        va_end(args);
    }
    return openat(AT_FDCWD, path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        mode = va_arg(args, mode_t);
        va_end(args);
    }
    return openat(AT_FDCWD, path, flags, mode);
}

ssize_t read(int fd, void* buffer, size_t size) {
    static auto real = Real<ssize_t (*)(int, void*, size_t)>("read");
    if (Fault())
        return -1;
    const ssize_t n = real(fd, buffer, size);
    AfterCall();
    return n;
}

ssize_t write(int fd, const void* buffer, size_t size) {
    static auto real = Real<ssize_t (*)(int, const void*, size_t)>("write");
    if (Fault())
        return -1;
    const ssize_t n = real(fd, buffer, size);
    if (n > 0 && Recording())
        Record("data %s\n", IdOf(fd, nullptr, 0).text);
    AfterCall();
    return n;
}

ssize_t copy_file_range(int in, loff_t* inOffset, int out, loff_t* outOffset, size_t size, unsigned flags) {
    static auto real = Real<ssize_t (*)(int, loff_t*, int, loff_t*, size_t, unsigned)>("copy_file_range");
    if (Fault())
        return -1;
    if (noCopyRange) {
        errno = EXDEV;
        AfterCall();
        return -1;
    }
    const ssize_t n = real(in, inOffset, out, outOffset, size, flags);
    if (n > 0 && Recording())
        Record("data %s\n", IdOf(out, nullptr, 0).text);
    AfterCall();
    return n;
}

int close(int fd) {
    static auto real = Real<int (*)(int)>("close");
    const bool fail = Fault();
    const int saved = errno;
    const int r = real(fd);
    AfterCall();
    if (fail) {
        errno = saved;
        return -1;
    }
    return r;
}

int fsync(int fd) {
    static auto real = Real<int (*)(int)>("fsync");
    if (Fault())
        return -1;
    const int r = skipSync ? 0 : real(fd);
    if (r == 0 && Recording())
        Record("fsync %s\n", IdOf(fd, nullptr, 0).text);
    AfterCall();
    return r;
}

int fdatasync(int fd) {
    static auto real = Real<int (*)(int)>("fdatasync");
    if (Fault())
        return -1;
    const int r = skipSync ? 0 : real(fd);
    if (r == 0 && Recording())
        Record("fsync %s\n", IdOf(fd, nullptr, 0).text);
    AfterCall();
    return r;
}

int syncfs(int fd) {
    static auto real = Real<int (*)(int)>("syncfs");
    if (Fault())
        return -1;
    const int r = skipSync ? 0 : real(fd);
    if (r == 0 && Recording())
        Record("syncfs %llu\n", IdOf(fd, nullptr, 0).device);
    AfterCall();
    return r;
}

int linkat(int oldDir, const char* oldPath, int newDir, const char* newPath, int flags) {
    static auto real = Real<int (*)(int, const char*, int, const char*, int)>("linkat");
    if (Fault())
        return -1;
    const Id file =
        Recording() ? IdOf(oldDir, oldPath, (flags & AT_SYMLINK_FOLLOW) ? 0 : AT_SYMLINK_NOFOLLOW) : Id();
    const int r = real(oldDir, oldPath, newDir, newPath, flags);
    if (r == 0)
        Record("name %s %s %s\n", file.text, FolderOf(newDir, newPath).text, newPath);
    AfterCall();
    return r;
}

int renameat(int oldDir, const char* oldPath, int newDir, const char* newPath) {
    static auto real = Real<int (*)(int, const char*, int, const char*)>("renameat");
    if (Fault())
        return -1;
    const Id file = Recording() ? IdOf(oldDir, oldPath, AT_SYMLINK_NOFOLLOW) : Id();
    const Id from = Recording() ? FolderOf(oldDir, oldPath) : Id();
    const int r = real(oldDir, oldPath, newDir, newPath);
    if (r == 0) {
        Record("unname %s %s\n", from.text, oldPath);
        Record("name %s %s %s\n", file.text, FolderOf(newDir, newPath).text, newPath);
    }
    AfterCall();
    return r;
}

int rename(const char* oldPath, const char* newPath) {
    return renameat(AT_FDCWD, oldPath, AT_FDCWD, newPath);
}

int unlinkat(int dirFd, const char* path, int flags) {
    static auto real = Real<int (*)(int, const char*, int)>("unlinkat");
    if (Fault())
        return -1;
    const Id folder = Recording() ? FolderOf(dirFd, path) : Id();
    const int r = real(dirFd, path, flags);
    if (r == 0)
        Record("unname %s %s\n", folder.text, path);
    AfterCall();
    return r;
}

int unlink(const char* path) {
    return unlinkat(AT_FDCWD, path, 0);
}

int mkdirat(int dirFd, const char* path, mode_t mode) {
    static auto real = Real<int (*)(int, const char*, mode_t)>("mkdirat");
    if (Fault())
        return -1;
    const int r = real(dirFd, path, mode);
    if (r == 0 && Recording())
        Record("name %s %s %s\n", IdOf(dirFd, path, AT_SYMLINK_NOFOLLOW).text, FolderOf(dirFd, path).text,
               path);
    AfterCall();
    return r;
}

int mkdir(const char* path, mode_t mode) {
    return mkdirat(AT_FDCWD, path, mode);
}

// The calls that only look or set attributes: counted and failed in turn.
#define QUARNEL_FAULTING(ret, name, params, args)                                                            \
    ret name params {                                                                                        \
        static auto real = Real<ret(*) params>(#name);                                                       \
        if (Fault())                                                                                         \
            return -1;                                                                                       \
        const ret r = real args;                                                                             \
        AfterCall();                                                                                         \
        return r;                                                                                            \
    }

QUARNEL_FAULTING(int, fstat, (int fd, struct stat* st), (fd, st))
QUARNEL_FAULTING(int, fstat64, (int fd, struct stat64* st), (fd, st))
QUARNEL_FAULTING(int, fstatat, (int dirFd, const char* path, struct stat* st, int flags),
                 (dirFd, path, st, flags))
QUARNEL_FAULTING(int, stat, (const char* path, struct stat* st), (path, st))
QUARNEL_FAULTING(int, lstat, (const char* path, struct stat* st), (path, st))
QUARNEL_FAULTING(int, access, (const char* path, int mode), (path, mode))
QUARNEL_FAULTING(int, faccessat, (int dirFd, const char* path, int mode, int flags),
                 (dirFd, path, mode, flags))
QUARNEL_FAULTING(int, fchmod, (int fd, mode_t mode), (fd, mode))
QUARNEL_FAULTING(int, futimens, (int fd, const struct timespec* times), (fd, times))
QUARNEL_FAULTING(int, flock, (int fd, int operation), (fd, operation))
QUARNEL_FAULTING(ssize_t, readlink, (const char* path, char* buffer, size_t size), (path, buffer, size))

DIR* opendir(const char* path) {
    static auto real = Real<DIR* (*)(const char*)>("opendir");
    if (Fault())
        return nullptr;
    DIR* dir = real(path);
    AfterCall();
    return dir;
}

dirent* readdir(DIR* dir) {
    static auto real = Real<dirent* (*)(DIR*)>("readdir");
    if (Fault())
        return nullptr;
    dirent* entry = real(dir);
    AfterCall();
    return entry;
}

int closedir(DIR* dir) {
    static auto real = Real<int (*)(DIR*)>("closedir");
    const bool fail = Fault();
    const int saved = errno;
    const int r = real(dir);
    AfterCall();
    if (fail) {
        errno = saved;
        return -1;
    }
    return r;
}

} // extern "C"
