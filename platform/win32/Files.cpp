// Files and folders over the Win32 API and the C runtime.
#include "platform/Files.h"

#include "platform/Paths.h"

#include <direct.h>
#include <io.h>
#include <windows.h>

#include <random>
#include <vector>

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

namespace {

// Temporary files of a copy: the prefix and six letters or digits, as on POSIX.
constexpr char kTempPrefix[] = ".quarnel-copy-";
constexpr std::size_t kTempNameLength = sizeof kTempPrefix - 1 + 6;

bool IsTempName(const std::string& name) {
    return name.size() == kTempNameLength && name.compare(0, sizeof kTempPrefix - 1, kTempPrefix) == 0;
}

std::string FolderOf(const std::string& path) {
    const std::size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

// Six characters for a temporary name, different in every process.
std::string TempSuffix() {
    static std::minstd_rand generator(static_cast<unsigned>(GetCurrentProcessId()) * 2654435761u ^
                                      static_cast<unsigned>(GetTickCount()));
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string suffix(6, ' ');
    for (char& c : suffix)
        c = letters[generator() % (sizeof letters - 1)];
    return suffix;
}

bool CopyData(HANDLE from, HANDLE to) {
    std::vector<char> buffer(1 << 20);
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(from, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr))
            return false;
        if (got == 0)
            return true;
        for (DWORD done = 0; done < got;) {
            DWORD put = 0;
            if (!WriteFile(to, buffer.data() + done, got - done, &put, nullptr))
                return false;
            if (put == 0) {
                SetLastError(ERROR_WRITE_FAULT);
                return false;
            }
            done += put;
        }
    }
}

// The attributes that CopyFileA carries over from the source.
constexpr DWORD kCopiedAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                    FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Sets the last-write time and the attributes of an open file; a zero time or
// attribute word leaves that part as it is.
bool SetBasicInfo(HANDLE file, const FILETIME* lastWrite, DWORD attributes) {
    FILE_BASIC_INFO info{};
    if (lastWrite) {
        info.LastWriteTime.LowPart = lastWrite->dwLowDateTime;
        info.LastWriteTime.HighPart = static_cast<LONG>(lastWrite->dwHighDateTime);
    }
    info.FileAttributes = attributes;
    return SetFileInformationByHandle(file, FileBasicInfo, &info, sizeof info) != FALSE;
}

// Creates a new temporary file of ours in `folder`. The handle shares delete
// access only, so that MoveFileExA can rename the file while it is held, but
// RemoveStaleCopies, which asks for no sharing at all, cannot open it as long
// as the copy lives.
HANDLE CreateTempFile(const std::string& folder, std::string& temp) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = folder + kTempPrefix + TempSuffix();
        HANDLE file = CreateFileA(temp.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE ||
            (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS))
            return file;
    }
    return INVALID_HANDLE_VALUE;
}

} // namespace

// The copy is written into a temporary file beside the destination, made
// durable (FlushFileBuffers), and then moved over the destination in one
// rename (MoveFileExA, write-through), so the destination holds the old or the
// new file whole, whenever the run stops. The rename replaces a link or
// reparse point at the destination itself, never what it points to.
//
// Windows refuses to replace a read-only file. Wine started by root would
// replace it, so the attribute is checked first to give the same answer.
bool CopyFileOverwrite(const std::string& source, const std::string& destination) {
    const DWORD attributes = GetFileAttributesA(destination.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    Handle from(CreateFileA(source.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    BY_HANDLE_FILE_INFORMATION sourceInfo{};
    if (!from.valid() || !GetFileInformationByHandle(from.get(), &sourceInfo))
        return false;
    if (sourceInfo.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }

    std::string temp;
    Handle to(CreateTempFile(FolderOf(destination), temp));
    if (!to.valid())
        return false;
    // Read-only is given after the move: until then the file must stay
    // removable under its temporary name.
    const DWORD copied = sourceInfo.dwFileAttributes & kCopiedAttributes;
    const DWORD beforeMove = copied & ~FILE_ATTRIBUTE_READONLY;
    bool moved = false;
    bool ok = CopyData(from.get(), to.get()) &&
              SetBasicInfo(to.get(), &sourceInfo.ftLastWriteTime,
                           beforeMove ? beforeMove : FILE_ATTRIBUTE_NORMAL) &&
              FlushFileBuffers(to.get()) &&
              (moved = MoveFileExA(temp.c_str(), destination.c_str(),
                                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE);
    if (!moved) {
        // The reason of the failure, not of the clean-up, is what LastErrorText tells.
        const DWORD reason = GetLastError();
        // Deleted when the handle below is closed: the handle shares delete access.
        DeleteFileA(temp.c_str());
        SetLastError(reason);
        return false;
    }
    if (copied & FILE_ATTRIBUTE_READONLY)
        ok = SetBasicInfo(to.get(), nullptr, copied);
    return ok;
}

// A temporary file of ours that no process holds open is left by a copy
// that was killed: it is opened without sharing, which fails while the copy
// that writes it still holds it, and without following a reparse point, and
// deleted through that same handle, so nothing else that took the name in
// between is removed.
void RemoveStaleCopies(const std::string& folder) {
    FolderListing listing;
    if (!listing.Open(folder))
        return;
    FolderEntry entry;
    while (listing.Next(entry)) {
        if (entry.isFolder || !IsTempName(entry.name))
            continue;
        Handle file(CreateFileA((folder + entry.name).c_str(), DELETE | FILE_READ_ATTRIBUTES, 0, nullptr,
                                OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        BY_HANDLE_FILE_INFORMATION info{};
        if (!file.valid() || !GetFileInformationByHandle(file.get(), &info) ||
            (info.dwFileAttributes &
             (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_READONLY)))
            continue;
        // A temporary file that cannot be removed now is tried again by the next run.
        FILE_DISPOSITION_INFO remove{};
        remove.DeleteFile = TRUE;
        SetFileInformationByHandle(file.get(), FileDispositionInfo, &remove, sizeof remove);
    }
}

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
