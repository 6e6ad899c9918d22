// A FUSE file system that passes everything through to a backing folder and
// logs each operation that changes what a remount would show, in the order
// the program made them, with the backing inode numbers as ids: the record
// that PowerCut.cpp replays for a cut after every operation.
//
//   logging_fs BACKING LOG MOUNTPOINT
//
// LOG gets one text line per operation (names in hex) and LOG.data the bytes
// of every write and of every file there before the mount. A setxattr of
// "user.powercut.syncfs" on any file is not passed on: it is the preloaded
// shim's record (SyncfsShim.cpp) of a syncfs the program made, which the
// kernel never sends to a FUSE server.
#define FUSE_USE_VERSION 31

#include <fuse.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// State shared by all the handlers, without a lock: this relies on FUSE running one thread.
// `dataEnd` is where the next bytes go in the data file.
std::string backing;
FILE* logFile = nullptr;
int dataFd = -1;
off_t dataEnd = 0;

// Mount paths begin with a slash, so plain joining is enough: "/a/b" becomes BACKING/a/b.
std::string Real(const char* path) {
    return backing + path;
}

// Hex keeps spaces and newlines in a name from breaking the fields or lines of the log. "a b" is
// written as 612062, and an empty name as "-", so that the field is still there.
std::string Hex(const std::string& text) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : text) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out.empty() ? "-" : out;
}

// Looks at a link itself, not at its target. A failed lookup gives 0.
unsigned long long InodeOf(const std::string& real) {
    struct stat st {};
    return lstat(real.c_str(), &st) == 0 ? static_cast<unsigned long long>(st.st_ino) : 0;
}

unsigned long long InodeOfFd(int fd) {
    struct stat st {};
    return fstat(fd, &st) == 0 ? static_cast<unsigned long long>(st.st_ino) : 0;
}

// The parent folder's inode and the last name of a mount path.
std::string Entry(const char* path) {
    // "/a/b" gives the inode of "/a" and the name b. For "/b" the slash is at 0 and the parent
    // would come out empty, so it is set to "/".
    const std::string p = path;
    const std::size_t slash = p.rfind('/');
    const std::string parent = slash == 0 ? "/" : p.substr(0, slash);
    return std::to_string(InodeOf(Real(parent.c_str()))) + " " + Hex(p.substr(slash + 1));
}

// Appends bytes to the data file; their offset there.
off_t Store(const char* bytes, std::size_t size) {
    // The start is kept before the loop, because `dataEnd` moves on with each part written. Zero
    // bytes write nothing and just return the current end.
    const off_t at = dataEnd;
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = pwrite(dataFd, bytes + done, size - done, dataEnd);
        if (n <= 0) {
            // A log line pointing at bytes that were not stored could not be replayed, so the
            // whole server ends here.
            std::perror("logging_fs: data");
            std::exit(2);
        }
        done += static_cast<std::size_t>(n);
        dataEnd += n;
    }
    return at;
}

void Log(const std::string& line) {
    std::fputs(line.c_str(), logFile);
    std::fputc('\n', logFile);
    // Flushed line by line, so that the record is complete up to the last operation even if this
    // process is killed.
    std::fflush(logFile);
}

// The tree before the mount: everything in it counts as durable.
void LogBase(const std::string& real, unsigned long long inode) {
    DIR* dir = opendir(real.c_str());
    if (!dir)
        return;
    while (const dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string child = real + "/" + name;
        // Uses lstat, so a symbolic link is not followed out of the tree; it is neither a folder
        // nor a regular file here and gets no line.
        struct stat st {};
        if (lstat(child.c_str(), &st) != 0)
            continue;
        const std::string where = std::to_string(inode) + " " + Hex(name);
        if (S_ISDIR(st.st_mode)) {
            // The folder's line must come before those of its contents, since the replay has to
            // know a parent's inode before it can add names to it.
            Log("base-dir " + where + " " + std::to_string(st.st_ino));
            LogBase(child, st.st_ino);
        } else if (S_ISREG(st.st_mode)) {
            std::string bytes;
            const int fd = open(child.c_str(), O_RDONLY);
            char buffer[65536];
            ssize_t n = 0;
            while (fd >= 0 && (n = read(fd, buffer, sizeof buffer)) > 0)
                bytes.append(buffer, static_cast<std::size_t>(n));
            if (fd >= 0)
                close(fd);
            // The bytes are stored first because the line carries their offset.
            const off_t at = Store(bytes.data(), bytes.size());
            Log("base-file " + where + " " + std::to_string(st.st_ino) + " " + std::to_string(at) + " " +
                std::to_string(bytes.size()));
        }
    }
    closedir(dir);
}

// FUSE handlers report an error as a negative errno. Call this straight after the failing call,
// before anything else can set errno.
int Fail() {
    return -errno;
}

void* Init(fuse_conn_info*, fuse_config* cfg) {
    // Nothing cached, nothing reordered: every call reaches us in the
    // program's own order.
    cfg->direct_io = 1;
    cfg->entry_timeout = 0;
    cfg->attr_timeout = 0;
    cfg->negative_timeout = 0;
    // Without this libfuse renames a file that is removed while open to a hidden name, and the log
    // would show a rename where the program made an unlink.
    cfg->hard_remove = 1;
    // Handlers working on an open file may get a null path. They must use `fi->fh` whenever `fi`
    // is given, and touch the path only without it.
    cfg->nullpath_ok = 1;
    // Programs see the backing inode numbers, the same ones the log uses, instead of numbers made
    // up by libfuse.
    cfg->use_ino = 1;
    return nullptr;
}

int GetAttr(const char* path, struct stat* st, fuse_file_info* fi) {
    const int r = fi ? fstat(static_cast<int>(fi->fh), st) : lstat(Real(path).c_str(), st);
    return r == 0 ? 0 : Fail();
}

int Access(const char* path, int mask) {
    return access(Real(path).c_str(), mask) == 0 ? 0 : Fail();
}

int ReadLink(const char* path, char* buffer, size_t size) {
    // readlink writes no final zero, so one byte is held back for it: a buffer of 10 takes at most
    // 9 bytes of target.
    const ssize_t n = readlink(Real(path).c_str(), buffer, size - 1);
    if (n < 0)
        return Fail();
    buffer[n] = '\0';
    return 0;
}

int OpenDir(const char* path, fuse_file_info* fi) {
    DIR* dir = opendir(Real(path).c_str());
    if (!dir)
        return Fail();
    // For folders the handle is a DIR pointer, for files a descriptor number. The folder handlers
    // cast it back, and ReleaseDir closes it.
    fi->fh = reinterpret_cast<uint64_t>(dir);
    return 0;
}

int ReadDir(const char*, void* buf, fuse_fill_dir_t fill, off_t, fuse_file_info* fi, fuse_readdir_flags) {
    DIR* dir = reinterpret_cast<DIR*>(fi->fh);
    // Each call lists the folder from the start. The offset is ignored, and passing 0 to `fill`
    // tells libfuse to collect the whole list itself.
    rewinddir(dir);
    while (const dirent* e = readdir(dir)) {
        struct stat st {};
        st.st_ino = e->d_ino;
        // The d_type values are the file type bits of st_mode moved down by 12: DT_DIR is 4, and 4
        // << 12 is octal 040000, S_IFDIR.
        st.st_mode = static_cast<mode_t>(e->d_type) << 12;
        if (fill(buf, e->d_name, &st, 0, static_cast<fuse_fill_dir_flags>(0)))
            break;
    }
    return 0;
}

int ReleaseDir(const char*, fuse_file_info* fi) {
    closedir(reinterpret_cast<DIR*>(fi->fh));
    return 0;
}

int FsyncDir(const char*, int, fuse_file_info* fi) {
    const int fd = dirfd(reinterpret_cast<DIR*>(fi->fh));
    // Logged only once the backing sync has succeeded; a failed one must not make names durable in
    // the replay.
    if (fsync(fd) != 0)
        return Fail();
    Log("fsyncdir " + std::to_string(InodeOfFd(fd)));
    return 0;
}

int MkDir(const char* path, mode_t mode) {
    if (mkdir(Real(path).c_str(), mode) != 0)
        return Fail();
    // The new folder's inode can be read only after mkdir has made it.
    Log("mkdir " + Entry(path) + " " + std::to_string(InodeOf(Real(path))));
    return 0;
}

// A file or an empty folder removed: the replay drops the name alike.
int Remove(const char* path, int flags) {
    const std::string entry = Entry(path);
    if (unlinkat(AT_FDCWD, Real(path).c_str(), flags) != 0)
        return Fail();
    Log("unlink " + entry);
    return 0;
}

int Unlink(const char* path) {
    return Remove(path, 0);
}

int RmDir(const char* path) {
    return Remove(path, AT_REMOVEDIR);
}

int Rename(const char* from, const char* to, unsigned int flags) {
    const std::string source = Entry(from);
    const std::string target = Entry(to);
    // The flags go through unchanged, so a rename that must not replace its target fails here and
    // leaves no line.
    if (renameat2(AT_FDCWD, Real(from).c_str(), AT_FDCWD, Real(to).c_str(), flags) != 0)
        return Fail();
    // An exchange needs its own word: replayed as a rename it would lose one of the two files.
    Log((flags & RENAME_EXCHANGE ? "exchange " : "rename ") + source + " " + target);
    return 0;
}

int Link(const char* from, const char* to) {
    if (link(Real(from).c_str(), Real(to).c_str()) != 0)
        return Fail();
    // The new name has the inode of the old one, by which the replay finds the node that both
    // share.
    Log("link " + Entry(to) + " " + std::to_string(InodeOf(Real(to))));
    return 0;
}

int Symlink(const char*, const char*) {
    // The installer makes no links; a run that tries is told so.
    return -EPERM;
}

// A node made this way would have no line in the record, so it is refused. Regular files come
// through Create.
int MkNod(const char*, mode_t, dev_t) {
    return -EPERM;
}

int Chmod(const char* path, mode_t mode, fuse_file_info* fi) {
    // Modes, like owners and times below, are passed on but not logged: the replayed tree holds
    // only names and bytes.
    const int r = fi ? fchmod(static_cast<int>(fi->fh), mode) : chmod(Real(path).c_str(), mode);
    return r == 0 ? 0 : Fail();
}

int Chown(const char* path, uid_t uid, gid_t gid, fuse_file_info* fi) {
    const int r = fi ? fchown(static_cast<int>(fi->fh), uid, gid) : lchown(Real(path).c_str(), uid, gid);
    return r == 0 ? 0 : Fail();
}

int Truncate(const char* path, off_t size, fuse_file_info* fi) {
    unsigned long long inode = 0;
    // With an open handle the file may have no name left, so both the call and the inode lookup go
    // through the descriptor.
    if (fi) {
        if (ftruncate(static_cast<int>(fi->fh), size) != 0)
            return Fail();
        inode = InodeOfFd(static_cast<int>(fi->fh));
    } else {
        if (truncate(Real(path).c_str(), size) != 0)
            return Fail();
        inode = InodeOf(Real(path));
    }
    Log("truncate " + std::to_string(inode) + " " + std::to_string(size));
    return 0;
}

int Utimens(const char* path, const timespec tv[2], fuse_file_info* fi) {
    const int r = fi ? futimens(static_cast<int>(fi->fh), tv)
                     : utimensat(AT_FDCWD, Real(path).c_str(), tv, AT_SYMLINK_NOFOLLOW);
    return r == 0 ? 0 : Fail();
}

int Create(const char* path, mode_t mode, fuse_file_info* fi) {
    const int fd = open(Real(path).c_str(), fi->flags, mode);
    if (fd < 0)
        return Fail();
    fi->fh = static_cast<uint64_t>(fd);
    // The inode comes from the descriptor just opened, the parent and name from the path.
    Log("create " + Entry(path) + " " + std::to_string(InodeOfFd(fd)));
    return 0;
}

int Open(const char* path, fuse_file_info* fi) {
    // Files are made through Create: the kernel sends an open with O_CREAT there.
    const int fd = open(Real(path).c_str(), fi->flags & ~O_CREAT);
    if (fd < 0)
        return Fail();
    fi->fh = static_cast<uint64_t>(fd);
    // An open that truncates is logged as a truncation.
    if (fi->flags & O_TRUNC)
        Log("truncate " + std::to_string(InodeOfFd(fd)) + " 0");
    return 0;
}

int Read(const char*, char* buf, size_t size, off_t offset, fuse_file_info* fi) {
    // A short count is passed on as it is, and 0 means the end of the file.
    const ssize_t n = pread(static_cast<int>(fi->fh), buf, size, offset);
    return n < 0 ? Fail() : static_cast<int>(n);
}

int Write(const char*, const char* buf, size_t size, off_t offset, fuse_file_info* fi) {
    const int fd = static_cast<int>(fi->fh);
    const ssize_t n = pwrite(fd, buf, size, offset);
    if (n < 0)
        return Fail();
    // Only the n bytes the backing file took are stored, logged and reported. If 4096 were asked
    // for and 1000 written, the record says 1000 and the program has to write the rest again.
    const off_t at = Store(buf, static_cast<std::size_t>(n));
    Log("write " + std::to_string(InodeOfFd(fd)) + " " + std::to_string(offset) + " " + std::to_string(at) +
        " " + std::to_string(n));
    return static_cast<int>(n);
}

int StatFs(const char* path, struct statvfs* st) {
    return statvfs(Real(path).c_str(), st) == 0 ? 0 : Fail();
}

int Release(const char*, fuse_file_info* fi) {
    // Not logged, since closing a file makes nothing durable.
    close(static_cast<int>(fi->fh));
    return 0;
}

int Fsync(const char*, int datasync, fuse_file_info* fi) {
    const int fd = static_cast<int>(fi->fh);
    // Both kinds of sync give the same line, because the replay tracks a file's data and no other
    // attribute of it.
    if ((datasync ? fdatasync(fd) : fsync(fd)) != 0)
        return Fail();
    Log("fsync " + std::to_string(InodeOfFd(fd)));
    return 0;
}

constexpr char kSyncfsName[] = "user.powercut.syncfs";

int SetXattr(const char* path, const char* name, const char* value, size_t size, int flags) {
    // Tested before the backing file is touched, so the mark leaves no attribute behind. The line
    // names no file, as it covers the whole tree.
    if (std::strcmp(name, kSyncfsName) == 0) {
        Log("syncfs");
        return 0;
    }
    return lsetxattr(Real(path).c_str(), name, value, size, flags) == 0 ? 0 : Fail();
}

int GetXattr(const char* path, const char* name, char* value, size_t size) {
    // A size of 0 asks only for the length; the backing call answers it the same way, and the
    // count is passed back.
    const ssize_t n = lgetxattr(Real(path).c_str(), name, value, size);
    return n < 0 ? Fail() : static_cast<int>(n);
}

int ListXattr(const char* path, char* list, size_t size) {
    const ssize_t n = llistxattr(Real(path).c_str(), list, size);
    return n < 0 ? Fail() : static_cast<int>(n);
}

int RemoveXattr(const char* path, const char* name) {
    return lremovexattr(Real(path).c_str(), name) == 0 ? 0 : Fail();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: logging_fs BACKING LOG MOUNTPOINT\n");
        return 2;
    }
    backing = argv[1];
    const std::string log = argv[2];
    logFile = std::fopen(log.c_str(), "w");
    dataFd = open((log + ".data").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    if (!logFile || dataFd < 0) {
        std::perror("logging_fs: log");
        return 2;
    }
    // The root line, the tree and "mounted" must be written in this order and before FUSE starts:
    // the replay counts as operations only what follows "mounted".
    Log("root " + std::to_string(InodeOf(backing)));
    LogBase(backing, InodeOf(backing));
    Log("mounted");

    // Operations not set here stay null and are not passed to the backing folder. A handler added
    // later that changes names or bytes must log a line that the replay's Apply understands, or
    // the replay will no longer match the backing folder.
    fuse_operations ops{};
    ops.init = Init;
    ops.getattr = GetAttr;
    ops.access = Access;
    ops.readlink = ReadLink;
    ops.opendir = OpenDir;
    ops.readdir = ReadDir;
    ops.releasedir = ReleaseDir;
    ops.fsyncdir = FsyncDir;
    ops.mkdir = MkDir;
    ops.unlink = Unlink;
    ops.rmdir = RmDir;
    ops.rename = Rename;
    ops.link = Link;
    ops.symlink = Symlink;
    ops.mknod = MkNod;
    ops.chmod = Chmod;
    ops.chown = Chown;
    ops.truncate = Truncate;
    ops.utimens = Utimens;
    ops.create = Create;
    ops.open = Open;
    ops.read = Read;
    ops.write = Write;
    ops.statfs = StatFs;
    ops.release = Release;
    ops.fsync = Fsync;
    ops.setxattr = SetXattr;
    ops.getxattr = GetXattr;
    ops.listxattr = ListXattr;
    ops.removexattr = RemoveXattr;

    // Foreground, one thread: the log keeps the order of the calls.
    char* fuseArgs[] = {argv[0],
                        argv[3],
                        const_cast<char*>("-f"),
                        const_cast<char*>("-s"),
                        const_cast<char*>("-o"),
                        const_cast<char*>("fsname=powercut,default_permissions")};
    // The 6 is the number of entries in `fuseArgs` and has to change with it. The call returns
    // once the file system is unmounted or could not be mounted.
    return fuse_main(6, fuseArgs, &ops, nullptr);
}
