// Files and folders over the Win32 API and the C runtime.
#include "platform/Files.h"

#include "platform/CompareFiles.h"
#include "platform/Crypto.h"
#include "platform/ErrorText.h"
#include "platform/Paths.h"
#include "platform/ProductNames.h"
#include "platform/Text.h"

#include "BeforeNames.h"
#include "Durable.h"
#include "HashBeside.h"
#include "LinkTrust.h"

#include <direct.h>
#include <io.h>
#include <windows.h>

#include <optional>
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
    // No short names: nothing here reads them, and the system need not make them.
    opened->find = FindFirstFileExA(pattern.c_str(), FindExInfoBasic, &opened->data, FindExSearchNameMatch,
                                    nullptr, FIND_FIRST_EX_LARGE_FETCH);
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
    const DWORD attributes = impl->data.dwFileAttributes;
    entry.isFolder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    entry.kind = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) ? EntryKind::Link
                 : (attributes & FILE_ATTRIBUTE_DEVICE)      ? EntryKind::Other
                 : entry.isFolder                            ? EntryKind::Folder
                                                             : EntryKind::File;
    return true;
}

bool InspectPath(const std::string& path, EntryKind& kind) {
    const DWORD attributes = path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return false;
    kind = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) ? EntryKind::Link
           : (attributes & FILE_ATTRIBUTE_DEVICE)      ? EntryKind::Other
           : (attributes & FILE_ATTRIBUTE_DIRECTORY)   ? EntryKind::Folder
                                                       : EntryKind::File;
    return true;
}

// The file system already ignores case.
bool FindFileAnyCase(std::string& path) {
    return !path.empty() && !EndsWithSeparator(path) && LookUpPath(path) == PathState::Present;
}

namespace {
std::string FolderOf(const std::string& path);
} // namespace

// The new name lives in the parent folder.
bool MakeFolder(const std::string& path) {
    if (_mkdir(path.c_str()) != 0)
        return false;
    std::string name = path;
    while (name.size() > 1 && (name.back() == '\\' || name.back() == '/'))
        name.pop_back();
    return SyncFolderNames(FolderOf(name));
}

bool RemoveFile(const std::string& path) {
    return DeleteFileA(path.c_str()) != FALSE;
}

// RemoveDirectoryA removes a junction or folder link itself, never the
// folder it points to.
bool RemoveEmptyFolder(const std::string& path) {
    return !path.empty() && RemoveDirectoryA(path.c_str()) != FALSE;
}

// DeleteFileA removes a symbolic link itself, and CREATE_NEW fails on
// anything at the path, a link planted in between included. The file, then
// its folder are flushed: a marker that a power cut could take away again
// must not be reported as made, nor left behind. This is never deferred to
// a batch.
bool CreateEmptyFile(const std::string& path) {
    if (path.empty())
        return false;
    if (!DeleteFileA(path.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND)
        return false;
    HANDLE file =
        CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_ARCHIVE, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const bool flushed = FlushFileBuffers(file) != FALSE;
    DWORD reason = GetLastError();
    CloseHandle(file);
    if (flushed && FlushFolder(FolderOf(path)))
        return true;
    if (flushed)
        reason = GetLastError();
    DeleteFileA(path.c_str());
    SetLastError(reason);
    return false;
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

// Temporary files of a copy: the prefix and six letters or digits, as on POSIX.
bool IsTempName(const std::string& name) {
    const std::string prefix = CopyTempPrefix();
    return name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0;
}

// The folder part of `path` with its separator, walked in the active code
// page: the trail byte 0x5C of a Shift-JIS character ("表") is no separator.
std::string FolderOf(const std::string& path) {
    std::size_t end = 0;
    for (std::size_t i = 0; i < path.size(); i += CharLength(path, i))
        if (path[i] == '\\' || path[i] == '/')
            end = i + 1;
    return path.substr(0, end);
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

// Why the source side of this thread's last copy failed; empty when it did not.
thread_local std::string sourceFailure;

void FailSource(const std::string& why) {
    const DWORD error = GetLastError();
    sourceFailure = why;
    SetLastError(error);
}

// The check of this thread's copy sources (SetCopySourceCheck).
thread_local SourceCheck sourceCheck;

// Copies to the end of `from`, adding the bytes read to `copied`. A failed
// read is the source's (FailSource). With `expected`, the bytes are hashed as
// they are copied (on a second thread, HashBeside.h) and must be those.
bool CopyData(HANDLE from, HANDLE to, std::uint64_t& copied, const ExpectedSource* expected) {
    // One buffer for every copy of the thread: a new megabyte for each file
    // would cost the system a page fault for each of its pages.
    thread_local std::vector<char> own(1 << 20);
    std::optional<HashBeside> hash;
    if (expected)
        hash.emplace(own.size(), expected->size);
    for (;;) {
        DWORD got = 0;
        char* const buffer = hash ? hash->Buffer() : own.data();
        if (!ReadFile(from, buffer, static_cast<DWORD>(own.size()), &got, nullptr)) {
            FailSource("cannot be read: " + LastErrorText());
            return false;
        }
        if (got == 0) {
            if (hash && (hash->Size() != expected->size || hash->Finish() != expected->digest)) {
                SetSourceNotCheckedError();
                return false;
            }
            return true;
        }
        copied += got;
        if (hash)
            hash->Hand(got); // hashed while it is written
        for (DWORD done = 0; done < got;) {
            DWORD put = 0;
            if (!WriteFile(to, buffer + done, got - done, &put, nullptr))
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
        temp = folder + CopyTempPrefix() + TempSuffix();
        HANDLE file = CreateFileA(temp.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_DELETE,
                                  nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE ||
            (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS))
            return file;
    }
    return INVALID_HANDLE_VALUE;
}

// Marks an open file to be deleted when its last handle is closed, or takes
// the mark away again.
bool SetDeleteOnClose(HANDLE file, bool remove) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = remove ? TRUE : FALSE;
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) != FALSE;
}

} // namespace

namespace {

// The attributes and last-write time of an open file, asked of the handle
// alone (GetFileInformationByHandle would also ask the volume for its serial
// number, a call of its own for every file).
bool BasicInfo(HANDLE file, FILE_BASIC_INFO& info) {
    return GetFileInformationByHandleEx(file, FileBasicInfo, &info, sizeof info) != FALSE;
}

// What a copy finds at its destination, looked at once, through a handle to
// the name itself (a reparse point is not followed). A reparse point there (a
// symbolic link, a junction) is removed itself through that handle with
// `replaceLinks`, so that the copy's rename puts a plain file in its place
// and nothing is written where it pointed; without, it fails the copy. A
// folder or a read-only file there fails it too: Windows refuses to replace a
// read-only file, and Wine started by root would replace it, so the
// attribute is checked here to give the same answer. True when the copy may
// go on.
bool CheckDestination(const std::string& destination, bool replaceLinks) {
    Handle there(CreateFileA(destination.c_str(), FILE_READ_ATTRIBUTES | DELETE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                             FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    DWORD attributes = INVALID_FILE_ATTRIBUTES;
    if (there.valid()) {
        FILE_BASIC_INFO info{};
        if (!BasicInfo(there.get(), info))
            return false;
        attributes = info.FileAttributes;
    } else if (GetLastError() != ERROR_FILE_NOT_FOUND && GetLastError() != ERROR_PATH_NOT_FOUND) {
        // Something that cannot be opened to be deleted: its attributes,
        // when it has any, tell the copy what to refuse.
        attributes = GetFileAttributesA(destination.c_str());
    }
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return true; // nothing there: the copy tells whether it can be made
    if (there.valid() && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        if (!replaceLinks) {
            SetLastError(ERROR_ACCESS_DENIED);
            return false;
        }
        FILE_DISPOSITION_INFO remove{};
        remove.DeleteFile = TRUE;
        return SetFileInformationByHandle(there.get(), FileDispositionInfo, &remove, sizeof remove) != FALSE;
    }
    if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    return true;
}

// The facts of an open source file that must still hold when its copy ends:
// its attributes and times, and its size, asked of the handle alone.
struct SourceFacts {
    FILE_BASIC_INFO basic{};
    std::uint64_t size = 0;
};

bool ReadSourceFacts(HANDLE file, SourceFacts& facts) {
    FILE_STANDARD_INFO standard{};
    if (!BasicInfo(file, facts.basic) ||
        !GetFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof standard))
        return false;
    facts.size = static_cast<std::uint64_t>(standard.EndOfFile.QuadPart);
    return true;
}

// Whether the source, after `copied` bytes were read from it, is still the
// file that `before` describes: the same size, as many bytes read, the same
// last-write time.
bool SourceUnchanged(HANDLE from, const SourceFacts& before, std::uint64_t copied) {
    SourceFacts after;
    if (!ReadSourceFacts(from, after)) {
        FailSource("cannot be looked at after its copy: " + LastErrorText());
        return false;
    }
    if (after.size == before.size && copied == before.size &&
        after.basic.LastWriteTime.QuadPart == before.basic.LastWriteTime.QuadPart)
        return true;
    SetLastError(ERROR_FILE_CORRUPT);
    FailSource("changed while it was copied (" + std::to_string(before.size) + " bytes before, " +
               std::to_string(after.size) + " after, " + std::to_string(copied) +
               " read): the destination keeps what it had");
    return false;
}

// The copy is written into a temporary file beside the destination, made
// durable (FlushFileBuffers), and then moved over the destination in one
// rename (MoveFileExA), so the destination holds the old or the new file
// whole, whenever the run stops. The rename itself is durable once the folder
// is flushed. With a batch open, the flush, the rename and the folder's flush
// wait for its Commit. The rename replaces a link or reparse point at the
// destination itself, never what it points to. A source that the thread's
// SourceCheck lists is hashed as it is copied.
bool CopyFileTo(const std::string& source, const std::string& destination, bool replaceLinks) {
    sourceFailure.clear();
    const ExpectedSource expected = CheckedSource(source);
    if (expected.kind == ExpectedSource::Kind::Unlisted) {
        SetSourceNotCheckedError();
        return false;
    }
    if (!CheckDestination(destination, replaceLinks))
        return false;
    // Opened once, without following a reparse point at its name, and
    // without write sharing, so that no one can write it while it is read.
    Handle from(CreateFileA(source.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!from.valid()) {
        FailSource("cannot be opened: " + LastErrorText());
        return false;
    }
    SourceFacts sourceInfo;
    if (!ReadSourceFacts(from.get(), sourceInfo)) {
        FailSource("cannot be looked at: " + LastErrorText());
        return false;
    }
    const DWORD sourceAttributes = sourceInfo.basic.FileAttributes;
    if (sourceAttributes &
        (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) {
        SetLastError(ERROR_ACCESS_DENIED);
        FailSource((sourceAttributes & FILE_ATTRIBUTE_DIRECTORY)
                       ? "is a folder"
                       : "is a link or device, which is not copied");
        return false;
    }
    FILETIME lastWrite;
    lastWrite.dwLowDateTime = sourceInfo.basic.LastWriteTime.LowPart;
    lastWrite.dwHighDateTime = static_cast<DWORD>(sourceInfo.basic.LastWriteTime.HighPart);

    PendingCopy copy;
    copy.destination = destination;
    copy.folder = FolderOf(destination);
    copy.file = CreateTempFile(copy.folder, copy.temp);
    if (copy.file == INVALID_HANDLE_VALUE)
        return false;
    // A copy that waits for a batch's Commit is deleted with its handle until
    // then, so that a run killed meanwhile leaves none of them behind.
    const bool deferred = BatchOpen();
    if (deferred) {
        copy.deleteOnClose = SetDeleteOnClose(copy.file, true);
        if (!copy.deleteOnClose) {
            DropCopy(copy);
            return false;
        }
    }
    // Read-only is given after the move: until then the file must stay
    // removable under its temporary name.
    const DWORD copied = sourceAttributes & kCopiedAttributes;
    const DWORD beforeMove = copied & ~FILE_ATTRIBUTE_READONLY;
    copy.attributes = (copied & FILE_ATTRIBUTE_READONLY) ? copied : 0;
    std::uint64_t bytesRead = 0;
    const bool whole = CopyData(from.get(), copy.file, bytesRead,
                                expected.kind == ExpectedSource::Kind::Expected ? &expected : nullptr) &&
                       SourceUnchanged(from.get(), sourceInfo, bytesRead) &&
                       SetBasicInfo(copy.file, &lastWrite, beforeMove ? beforeMove : FILE_ATTRIBUTE_NORMAL);
    if (!whole) {
        DropCopy(copy);
        return false;
    }
    if (deferred)
        return DeferCopy(copy);
    if (!FlushFileBuffers(copy.file) || !RunBeforeNames()) {
        DropCopy(copy);
        return false;
    }
    return GiveCopyName(copy) && SyncFolderNames(copy.folder);
}

} // namespace

// The handle shares delete access, so the file can be moved and deleted while
// it is held; deleted (or marked to be), it goes when the handle is closed.
void DropCopy(PendingCopy& copy) {
    // The reason of the failure, not of the clean-up, is what LastErrorText tells.
    const DWORD reason = GetLastError();
    DeleteFileA(copy.temp.c_str());
    CloseHandle(copy.file);
    copy.file = INVALID_HANDLE_VALUE;
    SetLastError(reason);
}

bool GiveCopyName(PendingCopy& copy) {
    if ((copy.deleteOnClose && !SetDeleteOnClose(copy.file, false)) ||
        !MoveFileExA(copy.temp.c_str(), copy.destination.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DropCopy(copy);
        return false;
    }
    const bool given = copy.attributes == 0 || SetBasicInfo(copy.file, nullptr, copy.attributes);
    const DWORD reason = GetLastError();
    CloseHandle(copy.file);
    copy.file = INVALID_HANDLE_VALUE;
    SetLastError(reason);
    return given;
}

std::string CopySourceFailure() {
    return sourceFailure;
}

void SetCopySourceCheck(SourceCheck check) {
    sourceCheck = std::move(check);
}

ExpectedSource CheckedSource(const std::string& source) {
    return sourceCheck ? sourceCheck(source) : ExpectedSource{};
}

// Windows refuses to replace a read-only file. Wine started by root would
// replace it, so the attribute is checked first to give the same answer.
bool CanReplaceFile(const std::string& destination) {
    const DWORD attributes = GetFileAttributesA(destination.c_str());
    // Nothing there, or a link or reparse point, which the copy replaces itself.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return true;
    if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    return true;
}

bool CopyFileOverwrite(const std::string& source, const std::string& destination) {
    return CopyFileTo(source, destination, true);
}

// A temporary file of ours that no process holds open is left by a copy
// that was killed: it is opened without sharing, which fails while the copy
// that writes it still holds it, and without following a reparse point, and
// deleted through that same handle, so nothing else that took the name in
// between is removed.
// Only the names that begin like ours are listed: the system then looks at
// no other entry of the folder.
void RemoveStaleCopies(const std::string& folder) {
    const std::string pattern = folder + CopyTempPrefix() + "*";
    if (pattern.size() > MaxPathLength())
        return;
    WIN32_FIND_DATAA data;
    HANDLE find =
        FindFirstFileExA(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !IsTempName(data.cFileName))
            continue;
        Handle file(CreateFileA((folder + data.cFileName).c_str(), DELETE | FILE_READ_ATTRIBUTES, 0, nullptr,
                                OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        FILE_BASIC_INFO info{};
        if (!file.valid() || !BasicInfo(file.get(), info) ||
            (info.FileAttributes &
             (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_READONLY)))
            continue;
        // A temporary file that cannot be removed now is tried again by the next run.
        FILE_DISPOSITION_INFO remove{};
        remove.DeleteFile = TRUE;
        SetFileInformationByHandle(file.get(), FileDispositionInfo, &remove, sizeof remove);
    } while (FindNextFileA(find, &data));
    FindClose(find);
}

// Windows has no handle-relative opening in its documented calls: each
// folder is opened by its path and then held open without delete sharing, so
// that neither it nor a folder above it can be renamed, removed or replaced
// by a junction while the walk works in it; what the handle shows (a reparse
// point or not, a folder or not) is what is checked.
struct GuardedFolder::Impl {
    HANDLE folder = INVALID_HANDLE_VALUE;
    LinkRule rule = LinkRule::Refuse;
    ~Impl() {
        if (folder != INVALID_HANDLE_VALUE)
            CloseHandle(folder);
    }
};

GuardedFolder::GuardedFolder() = default;
GuardedFolder::~GuardedFolder() = default;
GuardedFolder::GuardedFolder(GuardedFolder&&) noexcept = default;
GuardedFolder& GuardedFolder::operator=(GuardedFolder&&) noexcept = default;

namespace {

// `flags`: FILE_FLAG_OPEN_REPARSE_POINT to open a reparse point itself.
HANDLE OpenHeldFolder(const std::string& path, DWORD flags) {
    return CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES | READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
}

// The attributes of an open file; INVALID_FILE_ATTRIBUTES when they cannot be read.
DWORD HandleAttributes(HANDLE handle) {
    FILE_BASIC_INFO info{};
    return BasicInfo(handle, info) ? info.FileAttributes : INVALID_FILE_ATTRIBUTES;
}

bool NotFoundError(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_DIRECTORY;
}

// True when `name` names one entry of a folder: not empty, and without a
// separator of its own (walked in the active code page, so "表", whose
// Shift-JIS trail byte is 0x5C, is one name).
bool IsOneName(const std::string& name) {
    return !name.empty() && SplitPathNames(name, "\\/").size() == 1;
}

// A folder's path as its DACL is read: without a trailing separator, but
// for the root of a drive.
std::string FolderName(std::string path) {
    if (path.size() > 3 && EndsWithSeparator(path))
        path.pop_back();
    return path;
}

} // namespace

bool GuardedFolder::OpenRoot(const std::string& root, LinkRule rule) {
    impl.reset();
    path = root;
    AddTrailingSeparator(path);
    failure.clear();
    missing = false;
    auto opened = std::make_unique<Impl>();
    opened->folder = OpenHeldFolder(root, 0);
    DWORD error = GetLastError();
    if (opened->folder != INVALID_HANDLE_VALUE &&
        !(HandleAttributes(opened->folder) & FILE_ATTRIBUTE_DIRECTORY))
        error = ERROR_DIRECTORY;
    else if (opened->folder != INVALID_HANDLE_VALUE)
        error = ERROR_SUCCESS;
    if (error != ERROR_SUCCESS) {
        missing = NotFoundError(error);
        SetLastError(error);
        failure = LastErrorText();
        SetLastError(error);
        return false;
    }
    opened->rule = rule;
    impl = std::move(opened);
    return true;
}

void GuardedFolder::SetRule(LinkRule rule) {
    if (impl)
        impl->rule = rule;
}

bool GuardedFolder::OpenLevel(const GuardedFolder& parent, const std::string& name) {
    return OpenChild(parent, name, false);
}

bool GuardedFolder::OpenChild(const GuardedFolder& parent, const std::string& name, bool create) {
    impl.reset();
    const std::string child = parent.path + name;
    path = child + '\\';
    failure.clear();
    missing = false;
    const auto fail = [this](DWORD error) {
        missing = NotFoundError(error);
        if (failure.empty()) {
            SetLastError(error);
            failure = LastErrorText();
        }
        SetLastError(error);
        return false;
    };
    if (!parent.impl || !IsOneName(name) || name == "." || name == "..")
        return fail(ERROR_INVALID_NAME);
    // A folder that cannot be made shows as one that cannot be opened.
    if (create) {
        if (CreateDirectoryA(child.c_str(), nullptr)) {
            if (!SyncFolderNames(parent.path))
                return fail(GetLastError());
        } else if (GetLastError() != ERROR_ALREADY_EXISTS) {
            return fail(GetLastError());
        }
    }
    auto opened = std::make_unique<Impl>();
    opened->folder = OpenHeldFolder(child, FILE_FLAG_OPEN_REPARSE_POINT);
    if (opened->folder == INVALID_HANDLE_VALUE)
        return fail(GetLastError());
    DWORD attributes = HandleAttributes(opened->folder);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return fail(GetLastError());
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        if (parent.impl->rule == LinkRule::Refuse) {
            failure = "a junction or symbolic link: none is followed here";
            return fail(ERROR_ACCESS_DENIED);
        }
        std::string why;
        if (!IsTrustedLink(opened->folder, child, FolderName(parent.path), why)) {
            failure = "a junction or symbolic link that another user could have made, not followed: " + why;
            return fail(ERROR_ACCESS_DENIED);
        }
        // The link and its folder are the administrators' alone: it still
        // points where it did when it was checked.
        CloseHandle(opened->folder);
        opened->folder = OpenHeldFolder(child, 0);
        if (opened->folder == INVALID_HANDLE_VALUE)
            return fail(GetLastError());
        attributes = HandleAttributes(opened->folder);
        if (attributes == INVALID_FILE_ATTRIBUTES)
            return fail(GetLastError());
    }
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return fail(ERROR_DIRECTORY);
    opened->rule = parent.impl->rule;
    impl = std::move(opened);
    return true;
}

bool GuardedFolder::CopyFileInto(const std::string& source, const std::string& name) const {
    sourceFailure.clear();
    if (!impl || !IsOneName(name)) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    return CopyFileTo(source, path + name, impl->rule == LinkRule::FollowTrusted);
}

void GuardedFolder::RemoveStaleCopies() const {
    if (impl)
        platform::RemoveStaleCopies(path);
}

bool GuardedFolder::RemoveFileIn(const std::string& name) const {
    if (!impl || !IsOneName(name)) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    // DeleteFileA removes a symbolic link itself. The removal is made durable
    // at once, as on POSIX.
    if (!DeleteFileA((path + name).c_str()) && !NotFoundError(GetLastError()))
        return false;
    return FlushFolder(path);
}

bool GuardedFolder::CreateEmptyFileIn(const std::string& name) const {
    if (!impl || !IsOneName(name)) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    return CreateEmptyFile(path + name);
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
