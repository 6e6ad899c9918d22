// The private-profile (INI) reader: GetPrivateProfileStringA and
// GetPrivateProfileIntA, with their exact results.
//
// Section and key names compare without regard to case; the first section of
// a name and the first key within it win. The POSIX side parses a file once
// and reuses the parse while the file's size and modification time stay the
// same.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// Copies the value of `key` in `section` of the file `path` into `buffer`
// (`size` characters, terminator included), or `def` when the key, the
// section or the file is missing. Cuts to size - 1 characters and always
// terminates when size > 0. Returns the number of characters copied.
std::size_t ReadProfileString(const std::string& section, const std::string& key, const std::string& def,
                              char* buffer, std::size_t size, const std::string& path);

// The value as an unsigned number, `def` when missing, 0 for a negative
// value (as Windows documents; Wine would give the negative number).
unsigned ReadProfileInt(const std::string& section, const std::string& key, unsigned def,
                        const std::string& path);

// The file's generation, looked at anew at every call: a number that stays
// the same while the reads of `path` give the same values, and changes when
// the file is read anew (its size or last-write time changed). 0 when the
// file cannot be read; a reader caches nothing under 0. The POSIX side
// numbers its parses; Windows derives the number from the file's size and
// last-write time.
std::uint64_t ProfileGeneration(const std::string& path);

} // namespace platform
