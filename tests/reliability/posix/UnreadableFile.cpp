// POSIX: the file loses its permissions; where that does not stop reading
// (the tests run as root on the build machines), it is replaced by a link to
// a file that does not exist, which the listing still shows as a file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FaultFixtures.h"

namespace faults {

struct UnreadableFile::Impl {
    std::string path;
    std::string saved; // the contents, while the file is a dangling link
    bool made = false;
    bool linked = false;
};

UnreadableFile::UnreadableFile(const std::string& path) : impl(std::make_unique<Impl>()) {
    impl->path = path;
    if (chmod(path.c_str(), 0) != 0)
        return;
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) {
        impl->made = true;
        return;
    }
    close(fd);
    chmod(path.c_str(), 0644);
    impl->saved = testsupport::ReadFile(path).value_or("");
    if (unlink(path.c_str()) == 0 && symlink((path + ".gone").c_str(), path.c_str()) == 0)
        impl->made = impl->linked = true;
}

UnreadableFile::~UnreadableFile() {
    if (impl->linked) {
        unlink(impl->path.c_str());
        testsupport::WriteFile(impl->path, impl->saved);
    } else {
        chmod(impl->path.c_str(), 0644);
    }
}

bool UnreadableFile::Made() const {
    return impl->made;
}

} // namespace faults
