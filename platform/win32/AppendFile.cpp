#include "platform/AppendFile.h"

#include <aclapi.h>
#include <vector>
#include <windows.h>

#include "platform/ErrorText.h"
#include "platform/Text.h"

namespace platform {

namespace {

struct Handle {
    explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : handle(handle) {}
    ~Handle() {
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    }
    Handle(Handle&& other) noexcept : handle(other.handle) { other.handle = INVALID_HANDLE_VALUE; }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE Release() {
        HANDLE out = handle;
        handle = INVALID_HANDLE_VALUE;
        return out;
    }
    HANDLE handle;
};

// Where the folders of a full path begin: after "C:\" or "\\server\share\".
std::size_t RootLength(const std::string& path) {
    if (path.size() >= 3 && path[1] == ':' && path[2] == '\\')
        return 3;
    if (path.rfind("\\\\", 0) == 0) {
        std::size_t server = path.find('\\', 2);
        if (server == std::string::npos)
            return std::string::npos;
        std::size_t share = path.find('\\', server + 1);
        return share == std::string::npos ? std::string::npos : share + 1;
    }
    return std::string::npos;
}

// The token's user and the owner it gives new objects (the Administrators
// group when elevated): the owners of a log this user may append to.
bool IsOwnedByThisUser(HANDLE file) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                        &descriptor) != ERROR_SUCCESS)
        return false;
    bool mine = false;
    HANDLE token = nullptr;
    if (owner && OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        for (TOKEN_INFORMATION_CLASS kind : {TokenUser, TokenOwner}) {
            DWORD size = 0;
            GetTokenInformation(token, kind, nullptr, 0, &size);
            std::vector<char> buffer(size ? size : 1);
            if (!GetTokenInformation(token, kind, buffer.data(), size, &size))
                continue;
            PSID sid = kind == TokenUser ? reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid
                                         : reinterpret_cast<TOKEN_OWNER*>(buffer.data())->Owner;
            if (sid && EqualSid(sid, owner))
                mine = true;
        }
        CloseHandle(token);
    }
    LocalFree(descriptor);
    return mine;
}

// Whether the file's last byte is anything but a line break; false for an
// empty file or one that cannot be read.
bool LacksLastLineBreak(HANDLE file) {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size) || size.QuadPart <= 0)
        return false;
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(size.QuadPart - 1);
    at.OffsetHigh = static_cast<DWORD>((size.QuadPart - 1) >> 32);
    char last = '\n';
    DWORD read = 0;
    return ReadFile(file, &last, 1, &read, &at) && read == 1 && last != '\n';
}

} // namespace

struct AppendFile::Impl {
    HANDLE file = INVALID_HANDLE_VALUE;
    std::string error;

    bool Fail(std::string why) {
        error = std::move(why);
        return false;
    }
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
    impl->error.clear();
    if (path.empty())
        return impl->Fail("it is not a file name");
    std::vector<char> buffer(MAX_PATH);
    DWORD length = GetFullPathNameA(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    if (length >= buffer.size()) {
        buffer.resize(length + 1);
        length = GetFullPathNameA(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    }
    if (length == 0 || length >= buffer.size())
        return impl->Fail(LastErrorText());
    const std::string full(buffer.data(), length);
    const std::size_t root = RootLength(full);
    if (root == std::string::npos || root >= full.size() || full.back() == '\\')
        return impl->Fail("it is not a file name");

    // Each folder from the root is opened as itself (a link or junction is
    // not followed but seen) and kept open without delete sharing until the
    // file is open: none of them can be renamed or replaced in between. The
    // walk keeps double-byte characters whole: a trail byte 0x5C is no
    // separator.
    std::vector<Handle> folders;
    for (std::size_t at = root; at < full.size(); at += CharLength(full, at)) {
        if (full[at] != '\\' || CharLength(full, at) != 1)
            continue;
        const std::string folder = full.substr(0, at);
        Handle handle(CreateFileA(folder.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        if (handle.handle == INVALID_HANDLE_VALUE)
            return impl->Fail(folder + ": " + LastErrorText());
        BY_HANDLE_FILE_INFORMATION info{};
        if (!GetFileInformationByHandle(handle.handle, &info))
            return impl->Fail(folder + ": " + LastErrorText());
        if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
            return impl->Fail("a folder of the path is a link or junction: " + folder);
        if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            return impl->Fail(folder + ": not a folder");
        folders.push_back(std::move(handle));
    }

    // FILE_APPEND_DATA without FILE_WRITE_DATA makes every write land at the
    // end of the file; reading finds a missing last line break; others'
    // runs may append at the same time. FILE_FLAG_OPEN_REPARSE_POINT opens
    // a link itself instead of its target; it is then refused below.
    Handle file(CreateFileA(full.c_str(),
                            FILE_APPEND_DATA | FILE_READ_DATA | FILE_READ_ATTRIBUTES | READ_CONTROL,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (file.handle == INVALID_HANDLE_VALUE)
        return impl->Fail(LastErrorText());
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file.handle, &info))
        return impl->Fail(LastErrorText());
    if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return impl->Fail("it is a link");
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || GetFileType(file.handle) != FILE_TYPE_DISK)
        return impl->Fail("it is not a regular file");
    if (!IsOwnedByThisUser(file.handle))
        return impl->Fail("it belongs to another user");
    if (info.nNumberOfLinks != 1)
        return impl->Fail("it has " + std::to_string(info.nNumberOfLinks) + " names (hard links)");
    impl->file = file.Release();
    return true;
}

bool AppendFile::IsOpen() const {
    return impl->file != INVALID_HANDLE_VALUE;
}

const std::string& AppendFile::Error() const {
    return impl->error;
}

bool AppendFile::Append(const std::string& text) {
    if (impl->file == INVALID_HANDLE_VALUE)
        return false;
    // FILE_APPEND_DATA puts each write at the end, but not every file system
    // (nor Wine, which finds the end and then writes) does so as one step for
    // processes that append at once. A lock on one byte far past any data,
    // which no write touches, makes the appenders take turns; the end of the
    // file is looked at for a missing line break in the same turn, when no
    // other line is half written. A file system without locks still gets the
    // line.
    OVERLAPPED turn{};
    turn.OffsetHigh = 0x7FFFFFFF;
    const bool locked = LockFileEx(impl->file, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &turn) != FALSE;
    const std::string line = LacksLastLineBreak(impl->file) ? "\n" + text : text;
    DWORD written = 0;
    const bool whole =
        WriteFile(impl->file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr) &&
        written == line.size();
    if (locked)
        UnlockFileEx(impl->file, 0, 1, 0, &turn);
    return whole;
}

} // namespace platform
