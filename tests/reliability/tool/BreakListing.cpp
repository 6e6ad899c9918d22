// Preloaded into the installer by the fault tests (LD_PRELOAD): the listing
// of the folder whose path contains $QUARNEL_BREAK_LISTING fails with EIO
// after its first three entries, as a failing disk or network share would.
#include <dirent.h>
#include <dlfcn.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {
DIR* broken = nullptr;
int handedOut = 0;
} // namespace

extern "C" DIR* opendir(const char* name) {
    static auto real = reinterpret_cast<DIR* (*)(const char*)>(dlsym(RTLD_NEXT, "opendir"));
    DIR* dir = real(name);
    const char* mark = std::getenv("QUARNEL_BREAK_LISTING");
    if (dir && mark && *mark && std::strstr(name, mark)) {
        broken = dir;
        handedOut = 0;
    }
    return dir;
}

extern "C" dirent* readdir(DIR* dir) {
    static auto real = reinterpret_cast<dirent* (*)(DIR*)>(dlsym(RTLD_NEXT, "readdir"));
    if (dir == broken && ++handedOut > 3) {
        errno = EIO;
        return nullptr;
    }
    return real(dir);
}
