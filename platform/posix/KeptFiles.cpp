// Kept files over POSIX: hard links, renames, folder syncs.
#include "platform/KeptFiles.h"
#include "platform/ProductNames.h"

#include "platform/Paths.h"

#include "Fd.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Removes `path`, keeping errno of the failure that led here.
void RemoveKeepingError(const std::string& path) {
    const int reason = errno;
    unlink(path.c_str());
    errno = reason;
}

// A write may accept only part of the bytes, so the loop moves on by what was taken: of 100 bytes
// with 60 accepted, the next call offers the last 40. An interrupted call is repeated, and size 0
// succeeds without a call.
bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// A copy of the regular file `from` as the new file `to`, with its
// permissions and times, synced.
bool CopyWhole(const std::string& from, const std::string& to) {
    Fd in(open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!in.valid() || fstat(in.get(), &st) != 0)
        return false;
    if (!S_ISREG(st.st_mode)) {
        errno = EINVAL;
        return false;
    }
    // O_EXCL makes an existing `to` an error, and that return leaves the file alone. Past this
    // point the file is this function's own, so the failures below may unlink it.
    Fd out(open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, st.st_mode & 07777));
    if (!out.valid())
        return false;
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(in.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 || !WriteAll(out.get(), buffer, static_cast<std::size_t>(got > 0 ? got : 0))) {
            RemoveKeepingError(to);
            return false;
        }
        if (got == 0)
            break;
    }
    const timespec times[2] = {st.st_atim, st.st_mtim};
    // fchmod is needed because the umask may have cleared bits of the mode given to open. The
    // times are set after the last write, which would otherwise move the modification time, and
    // fsync comes last so that it covers them.
    if (fchmod(out.get(), st.st_mode & 07777) != 0 || futimens(out.get(), times) != 0 ||
        fsync(out.get()) != 0) {
        RemoveKeepingError(to);
        return false;
    }
    return true;
}

// The slash stays on: "/a/b" gives "/a/" and "/b" gives "/", while a bare "b" gives "." for the
// working folder.
std::string FolderPart(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

} // namespace

bool KeepFileAs(const std::string& existing, const std::string& kept) {
    if (link(existing.c_str(), kept.c_str()) == 0)
        return true;
    // Only errors that mean a link cannot be made here lead to a copy. Others end the call, so a
    // `kept` that already exists (EEXIST) is not replaced.
    if (errno != EXDEV && errno != EPERM && errno != EMLINK && errno != ENOTSUP && errno != EOPNOTSUPP)
        return false;
    return CopyWhole(existing, kept);
}

bool MoveFileBack(const std::string& kept, const std::string& path) {
    // Still one file under both names: the copy never replaced it.
    struct stat keptStat {};
    struct stat pathStat {};
    // rename does nothing and reports success when both names are hard links to one file, which
    // would leave `kept` behind; unlinking it is the whole move.
    if (lstat(kept.c_str(), &keptStat) == 0 && lstat(path.c_str(), &pathStat) == 0 &&
        keptStat.st_dev == pathStat.st_dev && keptStat.st_ino == pathStat.st_ino)
        return unlink(kept.c_str()) == 0;
    if (rename(kept.c_str(), path.c_str()) == 0)
        return true;
    if (errno != EXDEV)
        return false;
    // Across file systems the bytes are first copied beside `path`, so the second rename stays in
    // one folder and swaps the complete file in at once. `kept` is unlinked last, when `path`
    // already holds its content.
    const std::string temp =
        FolderPart(path) + "." + ProductNamesInUse().name + "-restore-" + std::to_string(getpid());
    // A leftover of the same name would make CopyWhole fail on O_EXCL.
    unlink(temp.c_str());
    if (!CopyWhole(kept, temp))
        return false;
    if (rename(temp.c_str(), path.c_str()) != 0) {
        RemoveKeepingError(temp);
        return false;
    }
    return unlink(kept.c_str()) == 0;
}

bool SyncFolder(const std::string& folder) {
    Fd fd(open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd.valid() && fsync(fd.get()) == 0;
}

// The inner block syncs and closes the file before the folder is synced, which makes the new name
// itself durable.
bool WriteNewFile(const std::string& path, const std::string& text) {
    {
        Fd fd(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        if (!fd.valid())
            return false;
        if (!WriteAll(fd.get(), text.data(), text.size()) || fsync(fd.get()) != 0) {
            RemoveKeepingError(path);
            return false;
        }
    }
    return SyncFolder(FolderPart(path));
}

// Without O_CREAT a missing file is a failure, not a new file. `durable` waits for fdatasync,
// which flushes the data and the new length but may leave out the times.
bool AppendToFile(const std::string& path, const std::string& text, bool durable) {
    Fd fd(open(path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC));
    return fd.valid() && WriteAll(fd.get(), text.data(), text.size()) &&
           (!durable || fdatasync(fd.get()) == 0);
}

} // namespace platform
