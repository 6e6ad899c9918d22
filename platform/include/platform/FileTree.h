// Everything below a folder, listed without following a link: for checking
// a folder's contents against a list of what it should hold.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct TreeEntry {
    enum class Kind { File, Folder, Link, Other };
    std::string path; // relative to the root, names joined by '/', UTF-8
    Kind kind = Kind::File;
    std::uint64_t size = 0; // of a regular file
};

// Lists every entry below `root` (which ends with a separator), folders
// before what they hold, "." and ".." left out. No link (on Windows no
// junction or other reparse point) below the root is followed: it is listed
// as a Link. False with `why` when a folder cannot be read whole.
bool ListFileTree(const std::string& root, std::vector<TreeEntry>& entries, std::string& why);

} // namespace platform
