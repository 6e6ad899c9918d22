// Files and folders over POSIX. Paths are used as given: a backslash is an
// ordinary byte of a name here (and a Shift-JIS trail byte may be 0x5C), so
// nothing is translated.
#include "platform/Files.h"

#include "platform/CompareFiles.h"
#include "platform/Crypto.h"
#include "platform/ErrorText.h"
#include "platform/Paths.h"
#include "platform/ProductNames.h"
#include "platform/Text.h"

#include "BeforeNames.h"
#include "Fd.h"
#include "HashBeside.h"
#include "LinkTrust.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <random>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <vector>

namespace platform {

struct FolderListing::Impl {
    DIR* dir = nullptr;
    std::string folder;
    ~Impl() {
        if (dir)
            closedir(dir);
    }
};

FolderListing::FolderListing() = default;
FolderListing::~FolderListing() = default;

bool FolderListing::Open(const std::string& folder) {
    impl.reset();
    failed = false;
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) {
        // Only a folder that is not there is an empty listing; one that
        // cannot be read or named (EACCES, ENAMETOOLONG, ELOOP, EMFILE ...)
        // is a failure.
        failed = errno != ENOENT && errno != ENOTDIR;
        return false;
    }
    impl = std::make_unique<Impl>();
    impl->dir = dir;
    impl->folder = folder;
    return true;
}

// A symbolic link counts as what it points to, as Windows follows a link or
// junction to a folder when listing it; a dangling link is a file (copying it
// then fails). d_type spares a stat call for everything but links and file
// systems that leave it unknown.
bool FolderListing::Next(FolderEntry& entry) {
    if (!impl || !impl->dir)
        return false;
    errno = 0;
    const dirent* found = readdir(impl->dir);
    if (!found) {
        // readdir gives null at the end and on an error; only errno tells.
        failed = errno != 0;
        return false;
    }
    entry.name = found->d_name;
    unsigned char type = found->d_type;
    const std::string full = impl->folder + entry.name;
    if (type == DT_UNKNOWN) {
        struct stat st {};
        if (lstat(full.c_str(), &st) == 0)
            type = S_ISDIR(st.st_mode)   ? DT_DIR
                   : S_ISLNK(st.st_mode) ? DT_LNK
                   : S_ISREG(st.st_mode) ? DT_REG
                                         : DT_FIFO;
        else
            type = DT_REG; // gone meanwhile: a file whose copy fails
    }
    entry.kind = type == DT_DIR   ? EntryKind::Folder
                 : type == DT_LNK ? EntryKind::Link
                 : type == DT_REG ? EntryKind::File
                                  : EntryKind::Other;
    if (type == DT_DIR) {
        entry.isFolder = true;
    } else if (type == DT_LNK) {
        struct stat st {};
        entry.isFolder = stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    } else {
        entry.isFolder = false;
    }
    return true;
}

bool InspectPath(const std::string& path, EntryKind& kind) {
    struct stat st {};
    if (path.empty() || lstat(path.c_str(), &st) != 0)
        return false;
    kind = S_ISDIR(st.st_mode)   ? EntryKind::Folder
           : S_ISLNK(st.st_mode) ? EntryKind::Link
           : S_ISREG(st.st_mode) ? EntryKind::File
                                 : EntryKind::Other;
    return true;
}

bool FindFileAnyCase(std::string& path) {
    if (path.empty() || EndsWithSeparator(path))
        return false;
    if (LookUpPath(path) == PathState::Present)
        return true;
    // '/' is never the trail byte of a Shift-JIS character (those start at 0x40).
    const std::size_t slash = path.rfind('/');
    const std::string prefix = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = path.substr(prefix.size());
    DIR* folder = opendir(prefix.empty() ? "." : prefix.c_str());
    if (!folder)
        return false;
    std::string best;
    while (const dirent* entry = readdir(folder)) {
        const std::string candidate = entry->d_name;
        if (EqualsNoCase(candidate, name) && (best.empty() || candidate < best))
            best = candidate;
    }
    closedir(folder);
    if (best.empty())
        return false;
    path = prefix + best;
    return true;
}

namespace {

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The folder `folder` ("" for the working folder) opened to be synced or
// written into by name.
Fd OpenFolder(const std::string& folder) {
    return Fd(open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// Makes the names in a folder durable: at once, or with the open batch's Commit.
bool SyncFolderNames(int folderFd);

} // namespace

bool MakeFolder(const std::string& path) {
    if (path.empty() || mkdir(path.c_str(), 0777) != 0)
        return false;
    // The new name lives in the parent folder.
    std::string parent = path;
    while (parent.size() > 1 && parent.back() == '/')
        parent.pop_back();
    const Fd folder = OpenFolder(FolderOf(parent));
    return folder.valid() && SyncFolderNames(folder.get());
}

bool RemoveFile(const std::string& path) {
    struct stat st {};
    if (path.empty() || lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    return unlink(path.c_str()) == 0;
}

bool RemoveEmptyFolder(const std::string& path) {
    struct stat st {};
    if (path.empty() || lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    return rmdir(path.c_str()) == 0;
}

namespace {

bool CreateEmptyFileAt(int folderFd, const std::string& name) {
    // unlink removes a link itself. O_EXCL fails on anything at the path,
    // a link included, so a name taken again after the unlink is left alone.
    if (unlinkat(folderFd, name.c_str(), 0) != 0 && errno != ENOENT)
        return false;
    Fd file(openat(folderFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!file.valid())
        return false;
    // The file, then its name: a marker that a power cut could take away
    // again must not be reported as made, nor left behind. This is never
    // deferred to a batch.
    if (fsync(file.get()) == 0 && file.Close() && fsync(folderFd) == 0)
        return true;
    const int reason = errno;
    unlinkat(folderFd, name.c_str(), 0);
    errno = reason;
    return false;
}

} // namespace

bool CreateEmptyFile(const std::string& path) {
    if (path.empty())
        return false;
    const std::string folderPath = FolderOf(path);
    const Fd folder = OpenFolder(folderPath);
    return folder.valid() && CreateEmptyFileAt(folder.get(), path.substr(folderPath.size()));
}

namespace {

// Why the source side of this thread's last copy failed; empty when it did not.
thread_local std::string sourceFailure;

void FailSource(const std::string& why) {
    const int error = errno;
    sourceFailure = why;
    errno = error;
}

// The check of this thread's copy sources (SetCopySourceCheck).
thread_local SourceCheck sourceCheck;

constexpr std::size_t kCopyChunk = 64 * 1024;

// Hashes what a copy writes, for a source with an expected digest, on a
// second thread while the copy reads on (HashBeside.h).
struct SourceHash {
    explicit SourceHash(const ExpectedSource& expected)
        : expected(expected), hash(kCopyChunk, expected.size) {}
    const ExpectedSource& expected;
    HashBeside hash;
    bool Matches() { return hash.Size() == expected.size && hash.Finish() == expected.digest; }
};

// Copies from the current offsets to the end of `from`, adding the bytes
// copied to `copied`. A failed read is the source's (FailSource). With
// `hash`, every byte passes through here to be hashed: the kernel's copy
// would not show it.
bool CopyData(int from, int to, off_t& copied, SourceHash* hash) {
    bool useCopyRange = hash == nullptr;
    char own[kCopyChunk];
    for (;;) {
        if (useCopyRange) {
            ssize_t n = copy_file_range(from, nullptr, to, nullptr, 1 << 30, 0);
            if (n > 0) {
                copied += n;
                continue;
            }
            if (n == 0)
                return true;
            // Not offered between these two files: copy by hand from the
            // current offsets on.
            if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP ||
                errno == EPERM) {
                useCopyRange = false;
                continue;
            }
            if (errno == EINTR)
                continue;
            return false;
        }
        char* const buffer = hash ? hash->hash.Buffer() : own;
        ssize_t n = read(from, buffer, kCopyChunk);
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            FailSource(std::string("cannot be read: ") + std::strerror(errno));
            return false;
        }
        copied += n;
        if (hash)
            hash->hash.Hand(static_cast<std::size_t>(n)); // hashed while it is written
        for (ssize_t done = 0; done < n;) {
            ssize_t written = write(to, buffer + done, static_cast<std::size_t>(n - done));
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            done += written;
        }
    }
}

} // namespace

std::string CopySourceFailure() {
    return sourceFailure;
}

namespace {

// Named temporary files of a copy: the prefix and six letters or digits.
bool IsTempName(const char* name) {
    const std::string prefix = CopyTempPrefix();
    return std::strncmp(name, prefix.c_str(), prefix.size()) == 0 && std::strlen(name) == prefix.size() + 6;
}

// The permission bits of an installed file: the package file's, without the
// set-id and sticky bits, less the umask the process started with (read
// once: umask can only be read by setting it); root's files are never group
// or world writable, whatever the package and the umask say.
mode_t InstalledMode(mode_t sourceMode) {
    static const mode_t startMask = [] {
        const mode_t mask = umask(077);
        umask(mask);
        return mask;
    }();
    mode_t mode = sourceMode & 0777 & ~startMask;
    if (geteuid() == 0)
        mode &= ~static_cast<mode_t>(S_IWGRP | S_IWOTH);
    return mode;
}

bool SameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The source's data, mode and times written into `to`; the source must
// still be what `sourceStat` says when its data has been read, and with
// `expected`, the data must be those bytes.
bool FillCopy(int from, const struct stat& sourceStat, int to, const ExpectedSource* expected) {
    std::optional<SourceHash> hash;
    if (expected)
        hash.emplace(*expected);
    off_t copied = 0;
    if (!CopyData(from, to, copied, hash ? &*hash : nullptr))
        return false;
    struct stat after {};
    if (fstat(from, &after) != 0) {
        FailSource(std::string("cannot be looked at after its copy: ") + std::strerror(errno));
        return false;
    }
    if (copied != sourceStat.st_size || after.st_size != sourceStat.st_size ||
        !SameTime(after.st_mtim, sourceStat.st_mtim) || !SameTime(after.st_ctim, sourceStat.st_ctim)) {
        errno = EIO;
        FailSource("changed while it was copied (" + std::to_string(sourceStat.st_size) + " bytes before, " +
                   std::to_string(after.st_size) + " after, " + std::to_string(copied) +
                   " read): the destination keeps what it had");
        return false;
    }
    if (hash && !hash->Matches()) {
        SetSourceNotCheckedError();
        return false;
    }
    const timespec times[2] = {sourceStat.st_atim, sourceStat.st_mtim};
    return fchmod(to, InstalledMode(sourceStat.st_mode)) == 0 && futimens(to, times) == 0;
}

// Six characters for a temporary name, different in every process.
std::string TempSuffix() {
    static std::minstd_rand generator(static_cast<unsigned>(getpid()) * 2654435761u ^
                                      static_cast<unsigned>(time(nullptr)));
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string suffix(6, ' ');
    for (char& c : suffix)
        c = letters[generator() % (sizeof letters - 1)];
    return suffix;
}

// A whole copy that waits for its name: the file, locked, and where it goes.
struct PendingCopy {
    Fd file;
    int folder = -1;      // not owned
    std::size_t held = 0; // the batch's folder, for a pending copy
    std::string name;
    std::string temp; // the temporary name of a named file; empty for an unnamed one
};

// Drops a copy that gets no name; errno stays that of the failure.
void DropCopy(PendingCopy& copy) {
    const int reason = errno;
    // A clean-up that fails leaves a whole file under a temporary name, which
    // the next run's RemoveStaleCopies removes once the lock is gone.
    if (!copy.temp.empty())
        unlinkat(copy.folder, copy.temp.c_str(), 0);
    copy.temp.clear();
    copy.file.Close();
    errno = reason;
}

// Gives the whole unnamed file `file` the name `name`: directly when the name
// is free, otherwise under a temporary name that then replaces what has the
// name (a file, or a link itself) in one rename, so the old file is never
// torn. Linux has no link that replaces, so a run killed between the two
// calls leaves the new file under the temporary name: both calls follow each
// other at once, and the file stays locked until it has its name.
bool LinkIntoPlace(int file, int folderFd, const std::string& name) {
    char procPath[64];
    std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", file);
    if (linkat(AT_FDCWD, procPath, folderFd, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    if (errno != EEXIST)
        return false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string temp = CopyTempPrefix() + TempSuffix();
        if (linkat(AT_FDCWD, procPath, folderFd, temp.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        if (renameat(folderFd, temp.c_str(), folderFd, name.c_str()) == 0)
            return true;
        const int reason = errno;
        unlinkat(folderFd, temp.c_str(), 0);
        errno = reason;
        return false;
    }
    return false;
}

// Gives a whole copy its name; a copy that cannot have it is dropped.
bool GiveName(PendingCopy& copy) {
    if (copy.temp.empty() ? LinkIntoPlace(copy.file.get(), copy.folder, copy.name)
                          : renameat(copy.folder, copy.temp.c_str(), copy.folder, copy.name.c_str()) == 0) {
        copy.temp.clear();
        return true;
    }
    DropCopy(copy);
    return false;
}

// Writes the whole copy of `from` into a new file of the folder `folderFd`
// without giving it its name. The data goes into an unnamed file (O_TMPFILE),
// so a copy that fails or is killed leaves nothing. Where the file system
// refuses unnamed files, it goes into a named temporary file. Either is
// locked, so that RemoveStaleCopies of an overlapping run leaves it alone
// while it carries a temporary name.
bool WriteCopy(int from, const struct stat& sourceStat, int folderFd, const std::string& name,
               PendingCopy& copy, const ExpectedSource* expected) {
    copy.folder = folderFd;
    copy.name = name;
    // The file is named through /proc; without it the named way is taken.
    static const bool haveProc = access("/proc/self/fd", X_OK) == 0;
    if (haveProc) {
        copy.file = Fd(openat(folderFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
        // EOPNOTSUPP: the file system has no unnamed files; EISDIR or
        // EINVAL: the kernel does not know O_TMPFILE.
        if (!copy.file.valid() && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return false;
    }
    for (int attempt = 0; attempt < 100 && !copy.file.valid(); ++attempt) {
        copy.temp = CopyTempPrefix() + TempSuffix();
        copy.file =
            Fd(openat(folderFd, copy.temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!copy.file.valid()) {
            copy.temp.clear();
            if (errno != EEXIST)
                return false;
        }
    }
    if (!copy.file.valid())
        return false;
    // A lock that cannot be had (no locks on this file system) only lets an
    // overlapping run's clean-up take the temporary name away: the rename
    // then fails and the copy with it, nothing is lost.
    flock(copy.file.get(), LOCK_EX);
    if (FillCopy(from, sourceStat, copy.file.get(), expected))
        return true;
    const int reason = errno; // the copy's, not the clean-up's
    DropCopy(copy);
    errno = reason;
    return false;
}

// Without a batch: the data is synced before the name is given, and the
// name before the copy reports success.
bool CopyNow(PendingCopy& copy) {
    if (fsync(copy.file.get()) != 0 || !RunBeforeNames()) {
        DropCopy(copy);
        return false;
    }
    if (!GiveName(copy))
        return false;
    const bool synced = fsync(copy.folder) == 0;
    // Closed after the name is given: the lock holds until then.
    return copy.file.Close() && synced;
}

// Windows refuses to replace a read-only file, and a folder is never
// replaced by a file. The write bits are checked as well as access(), which
// grants everything to root. A link at the destination is never followed:
// it is replaced itself with `allowLinks`, refused without. A FIFO, device
// or socket is replaced and never opened.
bool MayReplace(int folderFd, const std::string& name, bool allowLinks) {
    struct stat st {};
    if (fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return false;
    }
    if (S_ISLNK(st.st_mode)) {
        errno = ELOOP;
        return allowLinks;
    }
    if (!S_ISREG(st.st_mode))
        return true;
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
        faccessat(folderFd, name.c_str(), W_OK, 0) != 0) {
        errno = EACCES;
        return false;
    }
    return true;
}

// The source, opened once: never through a link at its name, and never
// waiting for a FIFO's writer (O_NONBLOCK); only a regular file is kept.
Fd OpenSource(const std::string& source, struct stat& sourceStat) {
    sourceFailure.clear();
    Fd from(open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!from.valid()) {
        FailSource(errno == ELOOP ? std::string("is a symbolic link, which is not copied")
                                  : std::string("cannot be opened: ") + std::strerror(errno));
        return Fd();
    }
    if (fstat(from.get(), &sourceStat) != 0) {
        FailSource(std::string("cannot be looked at: ") + std::strerror(errno));
        return Fd();
    }
    if (!S_ISREG(sourceStat.st_mode)) {
        errno = S_ISDIR(sourceStat.st_mode) ? EISDIR : EINVAL;
        FailSource(S_ISDIR(sourceStat.st_mode) ? "is a folder"
                                               : "is no regular file (a FIFO, socket or device)");
        return Fd();
    }
    return from;
}

// The open batch of this thread, if any.
thread_local DurableBatch::Impl* openBatch = nullptr;

// A folder the batch holds open until its Commit syncs it.
struct HeldFolder {
    Fd fd;
    dev_t device = 0;
    ino_t inode = 0;
    bool syncEachFile = false; // syncfs does not make its files' data durable
};

// True when syncfs of the file system that holds `folderFd` may return 0
// without making anything durable: the kernel sends FUSE servers no syncfs
// (sshfs, rclone, ntfs-3g; virtiofs reports itself as FUSE too), and the
// network and virtual file systems write their files' data out only on a
// sync of each file. Unknown (fstatfs failing) counts as such a one.
bool SyncfsFallsShort(int folderFd) {
    constexpr long kFuse = 0x65735546;
    constexpr long kNfs = 0x6969;
    constexpr long kSmb = 0x517B;
    constexpr long kCifs = 0xFF534D42;
    constexpr long kSmb2 = 0xFE534D42;
    constexpr long kNineP = 0x01021997;
    struct statfs fs {};
    if (fstatfs(folderFd, &fs) != 0)
        return true;
    const long type = static_cast<long>(fs.f_type);
    return type == kFuse || type == kNfs || type == kSmb || type == kCifs || type == kSmb2 || type == kNineP;
}

} // namespace

struct DurableBatch::Impl {
    std::size_t maxOpen = 0;
    std::vector<HeldFolder> folders;
    std::vector<PendingCopy> pending;
    int firstError = 0; // of the first failed commit; 0 while none failed
    Impl* previous = nullptr;
    rlimit savedLimit{};
    bool limitRaised = false;

    // Commits what is pending when `more` descriptors would pass the cap.
    bool MakeRoom(std::size_t more) {
        return folders.size() + pending.size() + more <= maxOpen || CommitPending();
    }

    // The index of the batch's own descriptor of the folder `folderFd`;
    // false when it could not be had.
    bool HoldFolder(int folderFd, std::size_t& index) {
        struct stat st {};
        if (fstat(folderFd, &st) != 0)
            return false;
        // Copies come folder by folder: the last one is nearly always it.
        for (std::size_t i = folders.size(); i-- > 0;) {
            if (folders[i].device == st.st_dev && folders[i].inode == st.st_ino) {
                index = i;
                return true;
            }
        }
        Fd held(fcntl(folderFd, F_DUPFD_CLOEXEC, 0));
        if (!held.valid())
            return false;
        folders.push_back(HeldFolder{std::move(held), st.st_dev, st.st_ino, SyncfsFallsShort(folderFd)});
        index = folders.size() - 1;
        return true;
    }

    bool CommitPending() {
        int error = 0;
        // The data of every copy, one sync per file system, or one per file
        // where that sync falls short. Without it no name is given: the old
        // files stay.
        std::vector<dev_t> synced;
        if (!pending.empty() && !RunBeforeNames())
            error = errno != 0 ? errno : EIO;
        for (const PendingCopy& copy : pending) {
            if (error != 0)
                break;
            const HeldFolder& folder = folders[copy.held];
            if (folder.syncEachFile) {
                if (fsync(copy.file.get()) != 0) {
                    error = errno;
                    break;
                }
                continue;
            }
            if (std::find(synced.begin(), synced.end(), folder.device) != synced.end())
                continue;
            if (syncfs(copy.file.get()) != 0) {
                error = errno;
                break;
            }
            synced.push_back(folder.device);
        }
        // The names, in the order of the copies; one that fails does not
        // keep the others from theirs.
        for (PendingCopy& copy : pending) {
            if (error != 0) {
                DropCopy(copy);
            } else if (!GiveName(copy)) {
                error = errno;
            }
        }
        // Every folder that got a name, a new folder or a failed attempt.
        for (const HeldFolder& folder : folders) {
            if (fsync(folder.fd.get()) != 0 && error == 0)
                error = errno;
        }
        // The locks go with the files, after their names.
        pending.clear();
        folders.clear();
        if (firstError == 0)
            firstError = error;
        errno = firstError;
        return firstError == 0;
    }
};

namespace {

// Makes the names in a folder durable: at once, or with the open batch's Commit.
bool SyncFolderNames(int folderFd) {
    DurableBatch::Impl* batch = openBatch;
    std::size_t index = 0;
    if (batch)
        return batch->MakeRoom(1) && batch->HoldFolder(folderFd, index);
    return fsync(folderFd) == 0;
}

// Copies `from` into the file `name` of the folder `folderFd`: whole and
// durable at once, or waiting for the open batch's Commit.
bool CopyInto(const std::string& source, int from, const struct stat& sourceStat, int folderFd,
              const std::string& name) {
    const ExpectedSource expected = CheckedSource(source);
    if (expected.kind == ExpectedSource::Kind::Unlisted) {
        SetSourceNotCheckedError();
        return false;
    }
    const ExpectedSource* check = expected.kind == ExpectedSource::Kind::Expected ? &expected : nullptr;
    DurableBatch::Impl* batch = openBatch;
    std::size_t held = 0;
    if (batch && (!batch->MakeRoom(2) || !batch->HoldFolder(folderFd, held)))
        return false;
    PendingCopy copy;
    if (!WriteCopy(from, sourceStat, batch ? batch->folders[held].fd.get() : folderFd, name, copy, check))
        return false;
    if (!batch)
        return CopyNow(copy);
    copy.held = held;
    batch->pending.push_back(std::move(copy));
    return true;
}

} // namespace

DurableBatch::DurableBatch(std::size_t maxOpenFiles) : impl(std::make_unique<Impl>()) {
    // Room for at least one copy and its folder, and never more than half
    // of what the process may open. Each commit costs a sync of the file
    // system, so the soft limit is raised toward the hard one for the
    // batch's life (and set back after: programs started later get the old one).
    std::size_t cap = maxOpenFiles < 4 ? 4 : maxOpenFiles;
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        const rlim_t wanted = static_cast<rlim_t>(cap) * 2 + 64;
        if (limit.rlim_cur < wanted) {
            rlimit raised = limit;
            raised.rlim_cur =
                limit.rlim_max == RLIM_INFINITY || limit.rlim_max > wanted ? wanted : limit.rlim_max;
            // Not raised: the batch commits more often.
            if (setrlimit(RLIMIT_NOFILE, &raised) == 0) {
                impl->savedLimit = limit;
                impl->limitRaised = true;
                limit = raised;
            }
        }
        if (limit.rlim_cur / 2 < cap)
            cap = limit.rlim_cur / 2 < 4 ? 4 : static_cast<std::size_t>(limit.rlim_cur / 2);
    }
    impl->maxOpen = cap;
    impl->previous = openBatch;
    openBatch = impl.get();
}

DurableBatch::~DurableBatch() {
    // Whole copies are not thrown away: the caller had been told they were made.
    impl->CommitPending();
    openBatch = impl->previous;
    if (impl->limitRaised)
        setrlimit(RLIMIT_NOFILE, &impl->savedLimit);
}

bool DurableBatch::Commit() {
    return impl->CommitPending();
}

bool CanReplaceFile(const std::string& destination) {
    const std::string folderPath = FolderOf(destination);
    const Fd folder = OpenFolder(folderPath);
    // A folder that cannot be opened holds nothing this could be told of:
    // the copy itself says what stands in its way.
    return !folder.valid() || MayReplace(folder.get(), destination.substr(folderPath.size()), true);
}

void SetCopySourceCheck(SourceCheck check) {
    sourceCheck = std::move(check);
}

ExpectedSource CheckedSource(const std::string& source) {
    return sourceCheck ? sourceCheck(source) : ExpectedSource{};
}

bool CopyFileOverwrite(const std::string& source, const std::string& destination) {
    struct stat sourceStat {};
    Fd from = OpenSource(source, sourceStat);
    if (!from.valid())
        return false;
    // The copy is made in the destination's folder, so that the link or
    // rename stays on one file system and replaces the destination in one step.
    const std::string folderPath = FolderOf(destination);
    const Fd folder = OpenFolder(folderPath);
    const std::string name = destination.substr(folderPath.size());
    if (!folder.valid() || !MayReplace(folder.get(), name, true))
        return false;
    return CopyInto(source, from.get(), sourceStat, folder.get(), name);
}

namespace {

void RemoveStaleCopiesAt(int folderFd) {
    // The listing gets a descriptor of its own, which closedir closes.
    const int listed = fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
    if (listed < 0)
        return;
    DIR* dir = fdopendir(listed);
    if (!dir) {
        close(listed);
        return;
    }
    const int dirFd = dirfd(dir);
    while (const dirent* found = readdir(dir)) {
        if (!IsTempName(found->d_name))
            continue;
        Fd fd(openat(dirFd, found->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat st {};
        if (!fd.valid() || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        // A running copy holds its lock until the rename; a killed one has
        // lost it with its process.
        if (flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        // Still the same file under that name (not renamed and replaced since).
        struct stat now {};
        if (fstatat(dirFd, found->d_name, &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_ino == st.st_ino &&
            now.st_dev == st.st_dev)
            unlinkat(dirFd, found->d_name, 0);
    }
    closedir(dir);
}

} // namespace

void RemoveStaleCopies(const std::string& folder) {
    const Fd fd = OpenFolder(folder);
    if (fd.valid())
        RemoveStaleCopiesAt(fd.get());
}

struct GuardedFolder::Impl {
    Fd fd;
    LinkRule rule = LinkRule::Refuse;
};

GuardedFolder::GuardedFolder() = default;
GuardedFolder::~GuardedFolder() = default;
GuardedFolder::GuardedFolder(GuardedFolder&&) noexcept = default;
GuardedFolder& GuardedFolder::operator=(GuardedFolder&&) noexcept = default;

bool GuardedFolder::OpenRoot(const std::string& root, LinkRule rule) {
    impl.reset();
    path = root;
    AddTrailingSeparator(path);
    Fd fd(open(root.empty() ? "." : root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid()) {
        missing = errno == ENOENT;
        failure = LastErrorText();
        return false;
    }
    impl = std::make_unique<Impl>();
    impl->fd = std::move(fd);
    impl->rule = rule;
    failure.clear();
    missing = false;
    return true;
}

void GuardedFolder::SetRule(LinkRule rule) {
    if (impl)
        impl->rule = rule;
}

bool GuardedFolder::OpenLevel(const GuardedFolder& parent, const std::string& name) {
    if (OpenChild(parent, name, false) || errno != EACCES || !parent.impl)
        return impl != nullptr;
    const int error = errno;
    Fd fd(openat(parent.impl->fd.get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid()) {
        errno = error; // OpenChild's failure stands
        return false;
    }
    impl = std::make_unique<Impl>();
    impl->fd = std::move(fd);
    impl->rule = parent.impl->rule;
    failure.clear();
    return true;
}

bool GuardedFolder::OpenChild(const GuardedFolder& parent, const std::string& name, bool create) {
    impl.reset();
    path = parent.path + name + '/';
    missing = false;
    failure.clear();
    const auto fail = [this](int error) {
        missing = error == ENOENT;
        if (failure.empty())
            failure = std::strerror(error);
        errno = error;
        return false;
    };
    if (!parent.impl || name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        return fail(EINVAL);
    const int parentFd = parent.impl->fd.get();
    if (create) {
        if (mkdirat(parentFd, name.c_str(), 0777) == 0) {
            if (!SyncFolderNames(parentFd))
                return fail(errno);
        } else if (errno != EEXIST) {
            return fail(errno);
        }
    }
    // O_NOFOLLOW refuses a link as the last component; O_DIRECTORY anything
    // but a folder.
    Fd fd(openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid()) {
        const int error = errno;
        struct stat st {};
        const bool link = (error == ELOOP || error == ENOTDIR) &&
                          fstatat(parentFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                          S_ISLNK(st.st_mode);
        if (!link)
            return fail(error);
        if (parent.impl->rule == LinkRule::Refuse) {
            failure = "a symbolic link: none is followed here";
            return fail(ELOOP);
        }
        // Only root (or this user) can change the link or the folder that
        // holds it once it passed: following it now finds what was checked.
        std::string why;
        if (!IsTrustedLink(parentFd, parent.path, name, why)) {
            failure = "a symbolic link that another user could have made, not followed: " + why;
            return fail(ELOOP);
        }
        fd = Fd(openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!fd.valid())
            return fail(errno);
    }
    impl = std::make_unique<Impl>();
    impl->fd = std::move(fd);
    impl->rule = parent.impl->rule;
    return true;
}

bool GuardedFolder::CopyFileInto(const std::string& source, const std::string& name) const {
    sourceFailure.clear();
    if (!impl || name.empty() || name.find('/') != std::string::npos) {
        errno = EINVAL;
        return false;
    }
    struct stat sourceStat {};
    Fd from = OpenSource(source, sourceStat);
    // A link at the name is replaced itself by renameat, or refused.
    if (!from.valid() || !MayReplace(impl->fd.get(), name, impl->rule == LinkRule::FollowTrusted))
        return false;
    return CopyInto(source, from.get(), sourceStat, impl->fd.get(), name);
}

void GuardedFolder::RemoveStaleCopies() const {
    if (impl)
        RemoveStaleCopiesAt(impl->fd.get());
}

bool GuardedFolder::RemoveFileIn(const std::string& name) const {
    if (!impl || name.empty() || name.find('/') != std::string::npos) {
        errno = EINVAL;
        return false;
    }
    if (unlinkat(impl->fd.get(), name.c_str(), 0) != 0 && errno != ENOENT)
        return false;
    // Durable before anything else changes: a cut must not bring back an
    // old marker beside files a run has begun to replace. Synced also when
    // nothing was there: an earlier removal may not have been.
    return fsync(impl->fd.get()) == 0;
}

bool GuardedFolder::CreateEmptyFileIn(const std::string& name) const {
    if (!impl || name.empty() || name.find('/') != std::string::npos) {
        errno = EINVAL;
        return false;
    }
    return CreateEmptyFileAt(impl->fd.get(), name);
}

std::string ExecutablePath() {
    // The system's whole path length: no cap of our own below it.
    char buffer[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer)
        return std::string();
    return std::string(buffer, static_cast<std::size_t>(length));
}

} // namespace platform
