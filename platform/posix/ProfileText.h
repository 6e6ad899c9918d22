// The settings reader's parse of one file's bytes, for callers that hold the
// text in memory (the fuzz target reads thousands of files a second this
// way). ReadProfileString and ReadProfileInt read a file through the same
// parse and the same value rules.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace platform {

struct ProfileParse;

// The parse of a settings file's bytes: decoded by its byte-order mark into
// the active encoding, then split into sections and keys.
std::shared_ptr<const ProfileParse> ParseProfile(const std::string& bytes);

// As ReadProfileString and ReadProfileInt on a file; `parsed` null stands
// for a file that cannot be read (every read yields its default).
std::size_t ReadProfileString(const ProfileParse* parsed, const std::string& section, const std::string& key,
                              const std::string& def, char* buffer, std::size_t size);
unsigned ReadProfileInt(const ProfileParse* parsed, const std::string& section, const std::string& key,
                        unsigned def);

} // namespace platform
