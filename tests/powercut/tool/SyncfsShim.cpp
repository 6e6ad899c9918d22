// Preloaded into the program under test on the logging file system: each
// syncfs the program makes is done and then recorded on the mount, as an
// extended attribute that the file system logs as a sync of everything
// (tool/LoggingFs.cpp). The kernel itself tells a FUSE server nothing of it.
#include <dlfcn.h>
#include <sys/xattr.h>

extern "C" int syncfs(int fd) {
    using Real = int (*)(int);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "syncfs"));
    const int result = real ? real(fd) : 0;
    // Recorded only when it worked: a failed syncfs made nothing durable.
    if (result == 0)
        fsetxattr(fd, "user.powercut.syncfs", "1", 1, 0);
    return result;
}
