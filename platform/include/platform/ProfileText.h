// The settings reader over bytes held in memory: for a reader that reads a
// settings file once and answers every later lookup from those bytes (the
// package's settings in a run; the fuzz target). The value rules are those of
// ReadProfileString and ReadProfileInt on a file (Profile.h), on both sides.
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
// for a file that is not there (every read yields its default).
std::size_t ReadProfileString(const ProfileParse* parsed, const std::string& section, const std::string& key,
                              const std::string& def, char* buffer, std::size_t size);
unsigned ReadProfileInt(const ProfileParse* parsed, const std::string& section, const std::string& key,
                        unsigned def);

// How reading a settings file whole went.
enum class SettingsFileRead {
    Read,   // `bytes` holds the file
    NoFile, // nothing has the name, or what has it is no regular file (a
            // folder): it has no keys
    Failed, // it is there but could not be opened or read; `why` says why
};

// Reads the file `path` whole in one open (on POSIX a FIFO or device is
// opened without waiting and never read).
SettingsFileRead ReadSettingsFile(const std::string& path, std::string& bytes, std::string& why);

} // namespace platform
