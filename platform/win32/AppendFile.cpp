#include "platform/AppendFile.h"

#include <windows.h>

namespace platform {

struct AppendFile::Impl {
    HANDLE file = INVALID_HANDLE_VALUE;
};

AppendFile::AppendFile() : impl(new Impl) {}

AppendFile::~AppendFile() {
    if (impl->file != INVALID_HANDLE_VALUE)
        CloseHandle(impl->file);
}

bool AppendFile::Open(const std::string& path) {
    if (impl->file != INVALID_HANDLE_VALUE) {
        CloseHandle(impl->file);
        impl->file = INVALID_HANDLE_VALUE;
    }
    // FILE_APPEND_DATA alone makes every write land at the end of the file.
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself instead of its
    // target; it is then refused below.
    HANDLE file = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        return false;
    }
    impl->file = file;
    return true;
}

bool AppendFile::IsOpen() const {
    return impl->file != INVALID_HANDLE_VALUE;
}

bool AppendFile::Append(const std::string& text) {
    if (impl->file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    return WriteFile(impl->file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
           written == text.size();
}

} // namespace platform
