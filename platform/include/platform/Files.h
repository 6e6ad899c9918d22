// Files and folders: listings, existence, copies, times.
//
// Paths are narrow texts in the active encoding. On POSIX, names are
// case-sensitive as the file system is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/Crypto.h"

namespace platform {

// What a listed name itself is, no link followed.
enum class EntryKind {
    File,   // a regular file
    Folder, // a folder
    Link,   // a symbolic link (on Windows a junction or other reparse point)
    Other,  // a FIFO, socket or device
};

struct FolderEntry {
    std::string name;
    bool isFolder = false; // a folder, or a link to one (as a listing follows it)
    EntryKind kind = EntryKind::File;
};

// What is at `path` itself, a link at its end not followed (POSIX lstat;
// Windows GetFileAttributesA, where a reparse point is a link). False when
// nothing is there or it cannot be looked at (LookUpPath, CompareFiles.h,
// tells the two apart).
bool InspectPath(const std::string& path, EntryKind& kind);

// A listing of one folder, in the order the system yields it, including
// hidden entries, "." and "..". Windows: FindFirstFileA on folder + "*.*".
// The listing is closed when the object goes.
class FolderListing {
public:
    FolderListing();
    ~FolderListing();
    FolderListing(const FolderListing&) = delete;
    FolderListing& operator=(const FolderListing&) = delete;

    // `folder` ends with a separator. False when nothing can be listed
    // (also when the folder does not exist).
    bool Open(const std::string& folder);

    // The next entry; false after the last one.
    bool Next(FolderEntry& entry);

    // After Open or Next gave false: true when that was a failure rather
    // than a missing folder or the end of the listing: a folder that exists
    // but cannot be read, a path too long for the system, an error part way
    // through the listing. A walk must not take such a listing for a whole one.
    bool Failed() const { return failed; }

    struct Impl;

private:
    std::unique_ptr<Impl> impl;
    bool failed = false;
};

// Whether something is at a path is asked of LookUpPath (CompareFiles.h),
// which tells a path that is not there from one that cannot be looked at.

// Whether the file `path` is there, for a file that Windows finds whatever
// the case of its name (the package's own Install.INI, Extend.INI,
// InstallList.txt). A path that ends with a separator finds nothing.
// Windows: LookUpPath gives Present. POSIX: when `path` itself is not there, its folder is
// searched for a name that differs only in the case of ASCII letters, and
// `path` is set to that spelling (the first in byte order when there are
// several); a name of the exact spelling always wins. `path` is unchanged
// when nothing is found.
bool FindFileAnyCase(std::string& path);

// Creates one folder (the parent must exist). False when it could not be made
// or already exists. The new name is made durable with the parent folder's
// sync: at once, or with the Commit of an open DurableBatch.
bool MakeFolder(const std::string& path);

// Deletes a file. False when it could not be deleted (also when missing).
bool RemoveFile(const std::string& path);

// Writes `bytes` into a new file of this user's own that no other user can
// write or swap, and sets `path` to it (the program's short name, "-", `name`
// and six characters, ending in `extension`): on POSIX in /tmp, made with O_EXCL and mode 0600
// (the sticky folder keeps others from renaming it); on Windows in the
// user's temporary folder (GetTempPathA), made with CREATE_NEW. The caller
// removes it (RemoveFile). False with `why` when it could not be written.
bool WritePrivateFile(const std::string& bytes, const std::string& name, const std::string& extension,
                      std::string& path, std::string& why);

// Removes an empty folder (a link at the path is never followed). False when
// it could not be removed: missing, not empty, not a folder.
bool RemoveEmptyFolder(const std::string& path);

// Creates a new empty file at `path` without following a link and without
// opening anything that exists there for writing: a file or a link at the
// path is removed first (the link itself, never what it points to), and the
// new file is made only if nothing has taken the name in between. The file
// and its name are made durable (synced, with the folder that holds it)
// before it returns true. False when the file could not be made or synced
// (a folder at the path, a missing parent folder, a failing disk).
bool CreateEmptyFile(const std::string& path);

// CopyFileA(source, destination, FALSE): replaces an existing destination,
// gives the destination the source's last-write time, fails on a read-only
// destination file. On POSIX the data goes to an unnamed temporary file in
// the destination's folder (O_TMPFILE), which is synced and then linked into
// place whole, so a failed or killed copy leaves the old destination whole.
// A destination that exists is replaced by a rename from a temporary name
// (CopyTempPrefix() of ProductNames.h and six characters) given just before it; a run killed
// between the two leaves that whole new file for RemoveStaleCopies. Where the
// file system refuses unnamed files, the data is written under such a name.
// On Windows the data goes to such a named temporary file, made durable
// (FlushFileBuffers) and moved over the destination with MoveFileExA
// (MOVEFILE_REPLACE_EXISTING), then the folder is flushed (FlushFileBuffers
// on the folder's handle), which makes the rename durable (with a DurableBatch
// open, the flushes and the move wait for its Commit). A symbolic link (on
// Windows a reparse point) at the destination is replaced itself, never
// written through. On POSIX the copy gets the source's permission bits less
// the set-id bits, less the process's umask and, for root, less group and
// world write. Without a DurableBatch open the copy is durable when this
// returns true; with one, see there. After a failure LastErrorText()
// (ErrorText.h) says why.
bool CopyFileOverwrite(const std::string& source, const std::string& destination);

// Whether CopyFileOverwrite could replace what is at `destination`, told
// without writing anything: true when nothing is there, or a file that it
// replaces; false for a folder and for a read-only file (the write bits as
// well as access(), which grants root everything; on Windows the read-only
// attribute), with LastErrorText() saying why. Only the destination itself
// is looked at.
bool CanReplaceFile(const std::string& destination);

// The source side of CopyFileOverwrite and GuardedFolder::CopyFileInto: the
// source is opened once, never through a link at its name (that fails), and
// must be a regular file (a FIFO or device is never read from: on POSIX it is
// opened with O_NONBLOCK and refused). Its size and last-write time are taken
// from that open file before and after the data is copied, and the bytes read
// are counted: a source that changed, grew or shrank meanwhile fails the copy,
// and the destination keeps what it had.
//
// After such a failure: why, when it was the source's (it cannot be opened
// or read, is no regular file, changed while it was copied), as the end of a
// sentence that names the source ("cannot be read: ..."); empty when the
// destination side failed.
std::string CopySourceFailure();

// What the source of a copy must hold: set by whoever checked the sources
// beforehand (a signed list of their digests), so that the bytes a copy
// writes are the bytes that were checked, with no gap between the check and
// the copy.
struct ExpectedSource {
    enum class Kind {
        Unchecked, // not a source that was checked: copied as it is
        Expected,  // must have `digest` and `size`
        Unlisted,  // among the checked sources' folder but not checked: the copy fails
    };
    Kind kind = Kind::Unchecked;
    Sha256Digest digest{};
    std::uint64_t size = 0;
};
using SourceCheck = std::function<ExpectedSource(const std::string& source)>;

// Installs `check` for the copies of this thread (an empty one removes it).
// CopyFileOverwrite and GuardedFolder::CopyFileInto then ask it about each
// source: an Expected one is hashed as its data is written into the unnamed
// temporary file, and a copy whose bytes or size differ is dropped before it
// gets its name (the destination keeps what it held); an Unlisted one is not
// copied at all. Either fails the copy, and LastErrorText() (ErrorText.h)
// then says that the source is not what was checked. CompareFiles
// (CompareFiles.h) asks it too, and hashes an Expected source as it reads it.
void SetCopySourceCheck(SourceCheck check);

// What this thread's check says of `source`: Unchecked when none is installed.
ExpectedSource CheckedSource(const std::string& source);

// Copies made durable together, cheaper than one sync per file (the way
// dpkg unpacks). While a batch is open on a thread, CopyFileOverwrite and
// GuardedFolder::CopyFileInto on that thread write each file's data into a
// file without a name in the destination's folder and keep it open: the
// destination is not changed yet, and true means "whole and ready". Commit
// then makes all that data durable with one sync of each file system
// (syncfs; on POSIX, where the folder's file system is one whose syncfs does
// not reach the storage, FUSE, NFS, SMB or 9p, with an fsync of each file
// instead), gives the files their names in the order they were copied, and
// syncs every folder that got a name or a new folder (MakeFolder,
// GuardedFolder::OpenChild), so that after a true Commit every file and name
// survives a power cut. At most `maxOpenFiles` descriptors are held, and no
// more than half of the process's limit (on POSIX its soft limit is raised
// toward the hard one while the batch lives): a copy that would pass the cap
// commits what is pending first (a failure of that commit fails the copy). A failed Commit reports false,
// with LastErrorText() telling the first failure; the files whose names could be given are in place, the
// others are dropped and their old destinations are kept, and every later Commit of the batch also reports
// false. Copies made after a Commit wait for the next one; a batch that goes commits what is still pending
// without telling how that went (call Commit before, to know: a batch that lives on past its Commit defers
// the copies of later code as well, so give it a scope of its own). Batches nest: the inner one is the open
// one until it goes. Windows has no sync of a whole file system: each copy's data waits in a named temporary
// file beside its destination (at most 512 of them), marked to be deleted with its handle until its name is
// given (so a killed run leaves none), and Commit flushes them all, several at once, before it moves them
// over their destinations in order and flushes each folder that got a name or a new folder once.
class DurableBatch {
public:
    explicit DurableBatch(std::size_t maxOpenFiles = 4096);
    ~DurableBatch();
    DurableBatch(const DurableBatch&) = delete;
    DurableBatch& operator=(const DurableBatch&) = delete;

    bool Commit();

    struct Impl;

private:
    std::unique_ptr<Impl> impl;
};

// Removes the temporary files that killed copies of ours left in `folder`
// (which ends with a separator); a temporary file that a running copy still
// writes is kept (on Windows: one that a running copy holds open).
void RemoveStaleCopies(const std::string& folder);

// What a GuardedFolder does with a symbolic link (on Windows a junction or
// other reparse point) that it meets below its root.
enum class LinkRule {
    // Every link fails, at a folder and at a file: for the shared folders,
    // which other users may write (the user who planted a link at a file
    // would expect the file it points to written).
    Refuse,
    // A link to a folder is followed only when no one but the system's
    // administrators (or this process's user) could have made it: the link
    // is theirs, in a folder that only they can write, as the kernel's
    // protected_symlinks reasons, and on POSIX it leads to a folder through
    // names that only they can change (the rules of IsTrustedFile, Trust.h).
    // Any other link to a folder fails. A link at a file that is copied is
    // replaced itself, never written through. For the editors' folders.
    FollowTrusted,
};

// A folder reached from a root one level at a time, each level opened by
// the handle of the one above it, with no link below the root followed but by
// the folder's LinkRule: for writing into folders that other users can change
// (the shared documents and application data folders, a group-writable
// folder in an editor's install folder). The folder is held open (on Windows
// without delete sharing, so it cannot be renamed or replaced meanwhile), so a
// link planted after the check cannot redirect what is done in it.
class GuardedFolder {
public:
    GuardedFolder();
    ~GuardedFolder();
    GuardedFolder(GuardedFolder&&) noexcept;
    GuardedFolder& operator=(GuardedFolder&&) noexcept;

    // Opens `root` itself as the system names it (links in it are followed);
    // the folders opened below it keep `rule`.
    bool OpenRoot(const std::string& root, LinkRule rule = LinkRule::Refuse);

    // Opens the folder `path` from the root of its file system (on Windows
    // its drive or share; a relative path from the current folder), one level at a time as OpenChild does
    // (nothing is made), following a link or reparse point on the way only as
    // LinkRule::FollowTrusted does: never one that a user other than the
    // administrators (or this process's user) could have planted. The
    // folders opened below it keep `rule`. A ".." is taken back by name, as
    // Windows resolves a path, against the working folder for a relative
    // path. Path() is `path` as given. False, with Failure() naming the level
    // that failed, as OpenChild.
    bool OpenPath(const std::string& path, LinkRule rule = LinkRule::Refuse);

    // Opens the folder `name` (one component, no separator) in `parent`;
    // with `create`, makes it first when it is missing. False when it is a
    // link or reparse point that the parent's rule does not follow, not a
    // folder, or cannot be opened or made; Failure() says why.
    bool OpenChild(const GuardedFolder& parent, const std::string& name, bool create);

    // As CopyFileOverwrite into the file `name` of this folder. Fails, and
    // writes nothing, when `name` is a folder, or a link or reparse point
    // under LinkRule::Refuse (under FollowTrusted the link itself is replaced).
    bool CopyFileInto(const std::string& source, const std::string& name) const;

    // RemoveStaleCopies in this folder, through its handle.
    void RemoveStaleCopies() const;

    // Removes the file `name` of this folder (a link itself, never what it
    // points to). True when no file of that name is left, also when there was
    // none, and that is durable (the folder synced at once, never deferred to
    // a batch); false when it cannot be removed, a folder has the name, or the
    // sync fails.
    bool RemoveFileIn(const std::string& name) const;

    // As CreateEmptyFile for the file `name` of this folder.
    bool CreateEmptyFileIn(const std::string& name) const;

    // The folder's path with a trailing separator.
    const std::string& Path() const { return path; }

    // After OpenRoot or OpenChild failed: why, in a sentence; and whether it
    // failed only because nothing has that name.
    const std::string& Failure() const { return failure; }
    bool Missing() const { return missing; }

    struct Impl;

private:
    // The rule of the folders opened below this one from now on.
    void SetRule(LinkRule rule);
    // OpenChild without making anything, for a folder on the way that is
    // only passed through: on POSIX one that may be searched but not read
    // is held all the same (O_PATH), as a path through it would be taken.
    bool OpenLevel(const GuardedFolder& parent, const std::string& name);

    std::unique_ptr<Impl> impl;
    std::string path;
    std::string failure;
    bool missing = false;
};

// Full path of the running executable (GetModuleFileNameA; /proc/self/exe).
// Empty when it cannot be found or does not fit: 512 characters on Windows,
// the system's path limit on POSIX.
std::string ExecutablePath();

} // namespace platform
