// Splitting and composing paths as _splitpath_s and _makepath_s do.
//
// Both `\` and `/` are separators on input on both sides; the composition
// adds the native separator (Separator()). Character walking respects the
// active code page (Text.h), so a Shift-JIS trail byte 0x5C is not a
// separator.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

// Windows composes paths in buffers of 260 characters plus the terminator.
constexpr std::size_t kMaxPath = 260;

// The longest path, in characters, that the system's calls take and that
// paths are composed and split to: kMaxPath on Windows; on POSIX the
// system's limit (PATH_MAX less the terminator), so that nothing is capped
// below what the file system allows. A path that does not fit is never taken
// for a path that names nothing: every check gives its safe answer then.
std::size_t MaxPathLength();

// True when `path` names something the system's calls can take: not empty
// and no longer than MaxPathLength(). (MakePath leaves an empty path when the
// result does not fit, so an empty one counts as too long.)
bool FitsPathLimit(const std::string& path);

// Buffer sizes of the splits the system makes (terminator included). On
// POSIX each part may be as long as the whole path.
constexpr std::size_t kDriveSize = 4;
constexpr std::size_t kWindowsPartSize = 257;
std::size_t SplitPartSize();

// '\\' on Windows, '/' on POSIX.
char Separator();

// True for '\\' and '/'.
inline bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

struct PathParts {
    std::string drive; // "C:" on Windows; always empty on POSIX
    std::string dir;   // up to and including the last separator
    std::string name;  // base name without the extension
    std::string ext;   // from the last dot of the base name on, dot included
};

// _splitpath_s with buffers of the given sizes (terminator included).
// Returns false, and leaves `parts` empty, when a part does not fit or the
// path is longer than MaxPathLength() characters, as the CRT function fails
// then.
bool SplitPath(const std::string& path, PathParts& parts, std::size_t driveSize = kDriveSize,
               std::size_t dirSize = SplitPartSize(), std::size_t nameSize = SplitPartSize(),
               std::size_t extSize = SplitPartSize());

// _makepath_s: drive, then dir with a separator added when it does not end
// in one, then name, then ext with a dot added when it does not start with
// one. Returns false, and leaves `path` empty, when the result is longer
// than `size` - 1 characters.
bool MakePath(std::string& path, const std::string& drive, const std::string& dir, const std::string& name,
              const std::string& ext, std::size_t size = MaxPathLength() + 1);

// True when the last character of `path` (walked in the active code page,
// so that the trail byte 0x5C of a Shift-JIS character does not count) is
// `\` or `/`.
bool EndsWithSeparator(const std::string& path);

// Appends the native separator unless the last character (walked in the
// active code page) is already `\` or `/`. An empty path becomes a lone
// separator.
void AddTrailingSeparator(std::string& path);

// A folder name from a package file, which its author wrote for Windows with
// `\`, in the form the file system takes: on POSIX every `\` that is a
// character of its own (walked in the active code page, so a Shift-JIS trail
// byte 0x5C stays) becomes `/`. On Windows the text stays as it is.
void ToNativeSeparators(std::string& path);

// The names of `path` between the bytes of `separators` (backslash and
// slash for a path on Windows, slash on POSIX, backslash alone for a
// registry key), walked character by character in `codePage` (932 or 65001;
// 0: the active code page), so that the trail byte 0x5C of a Shift-JIS
// character ("表" is 0x95 0x5C) never splits a name. Every name is kept, the
// empty ones too: n separators give n + 1 names, so "a//b/" gives "a", "",
// "b" and "", and an empty path one empty name.
std::vector<std::string> SplitPathNames(const std::string& path, const std::string& separators,
                                        unsigned codePage = 0);

} // namespace platform
