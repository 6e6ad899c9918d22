#include "platform/CompareFiles.h"

#include "CheckedCompare.h"

#include <windows.h>

namespace platform {

namespace {

// Owns its handle and closes it once; copying is deleted because two owners would close the same
// handle twice.
class Handle {
public:
    explicit Handle(HANDLE handle) : handle(handle) {}
    ~Handle() {
        if (valid())
            CloseHandle(handle); // read only: nothing is lost when the close fails
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool valid() const { return handle != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle; }

private:
    HANDLE handle;
};

// A regular file opened for reading, a reparse point itself rather than what
// it points to (which is then refused).
HANDLE OpenFileForCompare(const std::string& path) {
    // Sharing only reads makes the open fail while another process holds the file for writing, and
    // keeps writers out during the comparison.
    return CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN,
                       nullptr);
}

// What a comparison needs of an open file, asked of the handle alone:
// GetFileInformationByHandle would also ask the volume for its serial number,
// a call of its own for every file.
struct PlainFileInfo {
    LARGE_INTEGER lastWrite;
    LARGE_INTEGER size;
};

bool IsPlainFile(HANDLE handle, PlainFileInfo& info) {
    FILE_BASIC_INFO basic;
    FILE_STANDARD_INFO standard;
    if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) ||
        !GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard) ||
        standard.Directory ||
        (basic.FileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
        return false;
    info.lastWrite = basic.LastWriteTime;
    info.size = standard.EndOfFile;
    return true;
}

// ReadFile may return less than asked, so this loops; true with done below size means the end of
// the file.
bool ReadFull(HANDLE handle, char* buffer, DWORD size, DWORD& done) {
    done = 0;
    while (done < size) {
        DWORD n = 0;
        if (!ReadFile(handle, buffer + done, size - done, &n, nullptr))
            return false;
        if (n == 0)
            break;
        done += n;
    }
    return true;
}

constexpr DWORD kCompareChunk = 64 * 1024;

// The bytes of `first` are also handed to `checked` as they are read.
bool SameBytes(HANDLE first, HANDLE second, CheckedCompare& checked) {
    constexpr DWORD kChunk = kCompareChunk;
    static char a[kChunk];
    static char b[kChunk];
    for (;;) {
        DWORD n = 0;
        DWORD m = 0;
        char* const from = checked.Buffer(a);
        const bool read = ReadFull(first, from, kChunk, n);
        if (read && n > 0)
            checked.Read(n); // hashed while the other side is read
        if (!read || !ReadFull(second, b, kChunk, m) || n != m)
            return false;
        if (n == 0)
            return checked.Matches();
        if (memcmp(from, b, n) != 0)
            return false;
    }
}

bool IsMissingError(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

} // namespace

// The destination is opened once, with no look-up of its path before: a
// name that is not there fails the open. A destination written earlier is
// Older whatever it is; any other answer needs both to be files on a disk
// (GetFileType: a device or pipe is Older, and never read). Bytes are read
// only when size and time agree.
FileComparison CompareFiles(const std::string& source, const std::string& destination) {
    Handle to(OpenFileForCompare(destination));
    if (!to.valid())
        return IsMissingError(GetLastError()) ? FileComparison::Absent : FileComparison::Older;
    Handle from(OpenFileForCompare(source));
    PlainFileInfo toInfo;
    PlainFileInfo fromInfo;
    if (!from.valid() || !IsPlainFile(to.get(), toInfo) || !IsPlainFile(from.get(), fromInfo))
        return FileComparison::Older;
    const auto toTime = static_cast<ULONGLONG>(toInfo.lastWrite.QuadPart);
    const auto fromTime = static_cast<ULONGLONG>(fromInfo.lastWrite.QuadPart);
    if (toTime < fromTime)
        return FileComparison::Older;
    if (GetFileType(to.get()) != FILE_TYPE_DISK || GetFileType(from.get()) != FILE_TYPE_DISK)
        return FileComparison::Older;
    if (toTime > fromTime)
        return FileComparison::Newer;
    if (toInfo.size.QuadPart != fromInfo.size.QuadPart)
        return FileComparison::Older;
    // A checked source that is not what was checked is never Same: its copy
    // is then tried, and fails saying so.
    CheckedCompare checked(source, kCompareChunk);
    if (checked.Refused())
        return FileComparison::Older;
    return SameBytes(from.get(), to.get(), checked) ? FileComparison::Same : FileComparison::Older;
}

PathState LookUpPath(const std::string& path) {
    if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES)
        return PathState::Present;
    return IsMissingError(GetLastError()) ? PathState::Absent : PathState::Failed;
}

// Access 0 is enough to query a folder, and FILE_FLAG_BACKUP_SEMANTICS is required to open one.
// Links are followed, so a junction and its target give the same identity.
bool IdentifyFolder(const std::string& path, FolderIdentity& identity) {
    Handle folder(CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info;
    if (!folder.valid() || !GetFileInformationByHandle(folder.get(), &info) ||
        !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    identity.volume = info.dwVolumeSerialNumber;
    // High half 1 and low half 2 give 0x100000002.
    identity.index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return true;
}

} // namespace platform
