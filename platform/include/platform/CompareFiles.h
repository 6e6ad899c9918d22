// Comparing a package file with the file already at its destination, and the
// small look-ups the install engine needs to tell "not there" from "could not
// be looked at".
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// How the file at a destination stands against its source file.
enum class FileComparison {
    Absent, // nothing at the destination path
    Older,  // there, not written later than the source, and not the same
            // (also: either file cannot be opened for reading or is no
            // regular file, so nothing can be said against a copy)
    Same,   // the same size, last-write time and bytes (and, for a source
            // that this thread's copy check lists, Files.h, the bytes that
            // were checked: a source that is not is Older, so its copy is
            // tried and fails)
    Newer,  // both readable, and the destination was last written strictly
            // later than the source
};

// Compares `destination` with `source`. Only regular files are opened, and
// never through a symbolic link at the last component: on POSIX with
// O_NONBLOCK | O_NOFOLLOW, so a FIFO or a device never blocks the caller; on
// Windows without following a reparse point. Reads both files whole only when
// size and time agree.
FileComparison CompareFiles(const std::string& source, const std::string& destination);

// Whether something is at a path, without following a link at its end.
enum class PathState {
    Absent,  // nothing there (also: a component on the way is missing or no folder)
    Present, // a file, folder, link or anything else
    Failed,  // it could not be looked at (no rights on the way, an I/O error,
             // a path too long): it may be there
};
PathState LookUpPath(const std::string& path);

// What tells one folder from every other on the machine: the device (volume)
// and the file number (POSIX st_dev/st_ino; Windows the volume serial number
// and the file index).
struct FolderIdentity {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    bool operator==(const FolderIdentity& other) const {
        return volume == other.volume && index == other.index;
    }
};
// The identity of the folder at `path`, following links as a listing does.
// False when it cannot be told (missing, no rights, not a folder).
bool IdentifyFolder(const std::string& path, FolderIdentity& identity);

} // namespace platform
