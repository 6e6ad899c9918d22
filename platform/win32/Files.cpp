// Files and folders over the Win32 API and the C runtime.
#include "platform/Files.h"

#include "platform/Paths.h"

#include <direct.h>
#include <io.h>
#include <windows.h>

namespace platform {

struct FolderListing::Impl {
    HANDLE find = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAA data{};
    bool pending = false; // `data` holds an entry not yet handed out
    ~Impl() {
        if (find != INVALID_HANDLE_VALUE)
            FindClose(find);
    }
};

FolderListing::FolderListing() = default;
FolderListing::~FolderListing() = default;

bool FolderListing::Open(const std::string& folder) {
    impl.reset();
    failed = false;
    auto opened = std::make_unique<Impl>();
    const std::string pattern = folder + "*.*";
    // A pattern past the limit cannot name the folder: a failure, not a
    // missing folder.
    if (pattern.size() > MaxPathLength()) {
        failed = true;
        return false;
    }
    opened->find = FindFirstFileA(pattern.c_str(), &opened->data);
    if (opened->find == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        failed = error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND && error != ERROR_DIRECTORY &&
                 error != ERROR_INVALID_NAME;
        return false;
    }
    opened->pending = true;
    impl = std::move(opened);
    return true;
}

bool FolderListing::Next(FolderEntry& entry) {
    if (!impl || impl->find == INVALID_HANDLE_VALUE)
        return false;
    if (!impl->pending && !FindNextFileA(impl->find, &impl->data)) {
        failed = GetLastError() != ERROR_NO_MORE_FILES;
        return false;
    }
    impl->pending = false;
    entry.name = impl->data.cFileName;
    entry.isFolder = (impl->data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return true;
}

// CFileFind::FindFile: a search for the one name.
bool PathExists(const std::string& path) {
    if (path.empty())
        return false;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(path.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    FindClose(find);
    return true;
}

// The file system already ignores case.
bool FindFileAnyCase(std::string& path) {
    return PathExists(path);
}

bool AccessExists(const std::string& path) {
    return _access(path.c_str(), 0) == 0;
}

bool MakeFolder(const std::string& path) {
    return _mkdir(path.c_str()) == 0;
}

bool RemoveFile(const std::string& path) {
    return DeleteFileA(path.c_str()) != FALSE;
}

// DeleteFileA removes a symbolic link itself, and CREATE_NEW fails on
// anything at the path, a link planted in between included.
bool CreateEmptyFile(const std::string& path) {
    if (path.empty())
        return false;
    if (!DeleteFileA(path.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND)
        return false;
    HANDLE file =
        CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_ARCHIVE, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(file);
    return true;
}

namespace {

// A file handle that closes itself.
class Handle {
public:
    explicit Handle(HANDLE h) : h(h) {}
    ~Handle() {
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return h; }
    bool valid() const { return h != INVALID_HANDLE_VALUE; }

private:
    HANDLE h;
};

HANDLE OpenForTime(const std::string& path) {
    return CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_ARCHIVE, nullptr);
}

} // namespace

bool IsNewerThan(const std::string& first, const std::string& second) {
    Handle firstFile(OpenForTime(first));
    if (!firstFile.valid())
        return false;
    Handle secondFile(OpenForTime(second));
    FILETIME firstTime;
    FILETIME secondTime;
    if (!secondFile.valid() || !GetFileTime(firstFile.get(), nullptr, nullptr, &firstTime) ||
        !GetFileTime(secondFile.get(), nullptr, nullptr, &secondTime))
        return false;
    return CompareFileTime(&firstTime, &secondTime) > 0;
}

// Windows refuses to replace a read-only file. Wine started by root would
// replace it, so the attribute is checked first to give the same answer.
bool CopyFileOverwrite(const std::string& source, const std::string& destination) {
    const DWORD attributes = GetFileAttributesA(destination.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
        !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    return CopyFileA(source.c_str(), destination.c_str(), FALSE) != FALSE;
}

void RemoveStaleCopies(const std::string&) {}

// Windows has no handle-relative opening here: each folder's attributes are
// checked before it is entered, and each file's before it is replaced.
struct GuardedFolder::Impl {};

GuardedFolder::GuardedFolder() = default;
GuardedFolder::~GuardedFolder() = default;
GuardedFolder::GuardedFolder(GuardedFolder&&) noexcept = default;
GuardedFolder& GuardedFolder::operator=(GuardedFolder&&) noexcept = default;

namespace {

bool IsPlainFolder(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

} // namespace

bool GuardedFolder::OpenRoot(const std::string& root) {
    impl.reset();
    const DWORD attributes = GetFileAttributesA(root.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    impl = std::make_unique<Impl>();
    path = root;
    AddTrailingSeparator(path);
    return true;
}

bool GuardedFolder::OpenChild(const GuardedFolder& parent, const std::string& name, bool create) {
    impl.reset();
    if (!parent.impl || name.empty() || name.find_first_of("\\/") != std::string::npos || name == "." ||
        name == "..")
        return false;
    const std::string child = parent.path + name;
    if (create && GetFileAttributesA(child.c_str()) == INVALID_FILE_ATTRIBUTES)
        CreateDirectoryA(child.c_str(), nullptr);
    if (!IsPlainFolder(GetFileAttributesA(child.c_str())))
        return false;
    impl = std::make_unique<Impl>();
    path = child + '\\';
    return true;
}

bool GuardedFolder::CopyFileInto(const std::string& source, const std::string& name) const {
    if (!impl || name.empty() || name.find_first_of("\\/") != std::string::npos)
        return false;
    const std::string destination = path + name;
    const DWORD attributes = GetFileAttributesA(destination.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return false;
    return CopyFileOverwrite(source, destination);
}

std::string ExecutablePath() {
    char buffer[512];
    DWORD length = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
    // A full buffer means the name was cut.
    if (length == 0 || length >= sizeof buffer)
        return std::string();
    return std::string(buffer, length);
}

} // namespace platform
