// Files and folders: listings, existence, copies, times.
//
// Paths are narrow texts in the active encoding. On POSIX, names are
// case-sensitive as the file system is.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

struct FolderEntry {
    std::string name;
    bool isFolder = false;
};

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

    struct Impl;

private:
    std::unique_ptr<Impl> impl;
};

// CFileFind::FindFile on a plain path: true when the file or folder exists.
// A path that ends with a separator finds nothing (as on Windows).
bool PathExists(const std::string& path);

// PathExists for a file that Windows finds whatever the case of its name
// (the package's own Install.INI, Extend.INI, InstallList.txt). Windows: as
// PathExists. POSIX: when `path` itself does not exist, its folder is
// searched for a name that differs only in the case of ASCII letters, and
// `path` is set to that spelling (the first in byte order when there are
// several); a name of the exact spelling always wins. `path` is unchanged
// when nothing is found.
bool FindFileAnyCase(std::string& path);

// _access(path, 0): true when the path exists (trailing separator allowed).
bool AccessExists(const std::string& path);

// Creates one folder (the parent must exist). False when it could not be made
// or already exists.
bool MakeFolder(const std::string& path);

// Deletes a file. False when it could not be deleted (also when missing).
bool RemoveFile(const std::string& path);

// Creates the file empty, or truncates it when it exists.
bool CreateEmptyFile(const std::string& path);

// True only when both files can be opened for reading and `first` was last
// written strictly later than `second`. Any failure gives false.
bool IsNewerThan(const std::string& first, const std::string& second);

// CopyFileA(source, destination, FALSE): replaces an existing destination,
// gives the destination the source's last-write time, fails on a read-only
// destination file. On POSIX the data goes to a temporary file beside the
// destination which is then renamed over it, so a failed copy leaves the old
// destination whole and nothing else behind.
bool CopyFileOverwrite(const std::string& source, const std::string& destination);

// Full path of the running executable (GetModuleFileNameA; /proc/self/exe).
// Empty when it cannot be found or does not fit in 512 characters.
std::string ExecutablePath();

} // namespace platform
