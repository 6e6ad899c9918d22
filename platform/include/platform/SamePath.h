// Whether two paths name the same file or folder, as the platform compares
// paths.
#pragma once

#include <string>

namespace platform {

// True when `a` and `b` name the same place. First by their text, with runs of
// separators taken as one and trailing separators left out: on Windows `\`
// and `/` alike and letter case not counting (double-byte characters kept
// whole), as the file system does; on POSIX byte for byte. Otherwise, when
// both exist, by identity: the same volume and file number on Windows (so a
// short 8.3 name matches its long one), the same device and inode on POSIX
// (so a link to a folder matches the folder). Empty texts match nothing.
bool SamePath(const std::string& a, const std::string& b);

} // namespace platform
