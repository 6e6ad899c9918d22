// Windows: the file is held open without any sharing, so that no other
// process can open it, as a file locked by a running program is.
#include <windows.h>

#include "FaultFixtures.h"

namespace faults {

struct UnreadableFile::Impl {
    HANDLE handle = INVALID_HANDLE_VALUE;
};

UnreadableFile::UnreadableFile(const std::string& path) : impl(std::make_unique<Impl>()) {
    impl->handle =
        CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

UnreadableFile::~UnreadableFile() {
    if (impl->handle != INVALID_HANDLE_VALUE)
        CloseHandle(impl->handle);
}

bool UnreadableFile::Made() const {
    return impl->handle != INVALID_HANDLE_VALUE;
}

} // namespace faults
