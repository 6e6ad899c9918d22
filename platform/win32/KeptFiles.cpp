// Kept files over the Win32 API: CreateHardLinkW, MoveFileExW, flushes.
#include "platform/KeptFiles.h"

#include "Durable.h"
#include "WidePath.h"

#include <windows.h>

namespace platform {

namespace {

std::string FolderPart(const std::string& path) {
    const std::size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

bool WriteAll(HANDLE handle, const std::string& text) {
    const char* data = text.data();
    std::size_t size = text.size();
    while (size > 0) {
        DWORD written = 0;
        const DWORD chunk = size > 0x10000000 ? 0x10000000 : static_cast<DWORD>(size);
        if (!WriteFile(handle, data, chunk, &written, nullptr))
            return false;
        data += written;
        size -= written;
    }
    return true;
}

// True when both names are links to one file.
bool SameFile(const std::string& first, const std::string& second) {
    BY_HANDLE_FILE_INFORMATION info[2] = {};
    const std::string* paths[2] = {&first, &second};
    for (int i = 0; i < 2; ++i) {
        HANDLE handle = CreateFileW(WideFromActive(*paths[i]).c_str(), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (handle == INVALID_HANDLE_VALUE)
            return false;
        const bool got = GetFileInformationByHandle(handle, &info[i]) != FALSE;
        CloseHandle(handle);
        if (!got)
            return false;
    }
    return info[0].dwVolumeSerialNumber == info[1].dwVolumeSerialNumber &&
           info[0].nFileIndexHigh == info[1].nFileIndexHigh && info[0].nFileIndexLow == info[1].nFileIndexLow;
}

} // namespace

bool KeepFileAs(const std::string& existing, const std::string& kept) {
    const std::wstring from = WideFromActive(existing);
    const std::wstring to = WideFromActive(kept);
    if (CreateHardLinkW(to.c_str(), from.c_str(), nullptr))
        return true;
    const DWORD reason = GetLastError();
    // A volume without links (FAT) or another volume: a copy, times kept.
    if (reason != ERROR_NOT_SAME_DEVICE && reason != ERROR_INVALID_FUNCTION &&
        reason != ERROR_NOT_SUPPORTED && reason != ERROR_TOO_MANY_LINKS && reason != ERROR_ACCESS_DENIED)
        return false;
    if (!CopyFileW(from.c_str(), to.c_str(), TRUE))
        return false;
    // FlushFolder flushes what the path names, a file as well.
    if (FlushFolder(kept))
        return true;
    const DWORD flushFailure = GetLastError();
    DeleteFileW(to.c_str());
    SetLastError(flushFailure);
    return false;
}

bool MoveFileBack(const std::string& kept, const std::string& path) {
    // Still one file under both names: the copy never replaced it.
    if (SameFile(kept, path))
        return DeleteFileW(WideFromActive(kept).c_str()) != FALSE;
    // A read-only file in the way is one the copy put there: it goes.
    const std::wstring target = WideFromActive(path);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        SetFileAttributesW(target.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    return MoveFileExW(WideFromActive(kept).c_str(), target.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH) != FALSE;
}

bool SyncFolder(const std::string& folder) {
    return FlushFolder(folder);
}

bool WriteNewFile(const std::string& path, const std::string& text) {
    HANDLE handle = CreateFileW(WideFromActive(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    const bool written = WriteAll(handle, text) && FlushFileBuffers(handle);
    const DWORD reason = GetLastError();
    CloseHandle(handle);
    if (!written) {
        DeleteFileW(WideFromActive(path).c_str());
        SetLastError(reason);
        return false;
    }
    return FlushFolder(FolderPart(path));
}

bool AppendToFile(const std::string& path, const std::string& text, bool durable) {
    HANDLE handle = CreateFileW(WideFromActive(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    const bool written = WriteAll(handle, text) && (!durable || FlushFileBuffers(handle));
    const DWORD reason = GetLastError();
    CloseHandle(handle);
    SetLastError(reason);
    return written;
}

} // namespace platform
