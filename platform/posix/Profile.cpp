// The private-profile reader on POSIX, reproducing the Windows reader:
//
// - The file is UTF-16LE or UTF-16BE after a byte-order mark, UTF-8 after a
//   UTF-8 mark, and otherwise ANSI bytes: UTF-8 when the whole file is valid
//   UTF-8, else Shift-JIS (code page 932, as a package written on Japanese
//   Windows holds it). Every file is converted to the active encoding, as the
//   registry file is, so a Shift-JIS package reads alike under a UTF-8 and a
//   Shift-JIS locale.
// The syntax and the value rules are the common ones (ProfileParse.cpp).
//
// Each file is parsed once and the parse reused while its size and
// modification time (and the active code page) stay the same: the settings
// are read many times in a row.
#include "platform/Profile.h"
#include "CodePage.h"
#include "ProfileDecode.h"
#include "platform/ProfileText.h"

#include "platform/ErrorText.h"
#include "platform/Text.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

using Parsed = ProfileParse;

// Converts `bytes` from `from` to the active encoding; what the active
// encoding lacks, and broken sequences, become '?' as Windows makes them.
std::string Convert(const std::string& bytes, const char* from) {
    return codepage::Convert(bytes, from, codepage::ActiveEncoding());
}

} // namespace

std::string DecodeProfileBytes(const std::string& raw) {
    auto starts = [&raw](const char* mark, std::size_t n) {
        return raw.size() >= n && raw.compare(0, n, mark, n) == 0;
    };
    if (starts("\xFF\xFE", 2))
        return Convert(raw.substr(2), codepage::kUtf16Le);
    if (starts("\xFE\xFF", 2))
        return Convert(raw.substr(2), codepage::kUtf16Be);
    if (starts("\xEF\xBB\xBF", 3)) {
        std::string text = raw.substr(3);
        return ActiveCodePage() == 932 ? Convert(text, codepage::kUtf8) : text;
    }
    // Plain ASCII is the same bytes in either encoding.
    if (std::all_of(raw.begin(), raw.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return raw;
    const bool utf8 = codepage::IsValidUtf8(raw);
    if (utf8 == (ActiveCodePage() != 932))
        return raw;
    return Convert(raw, utf8 ? codepage::kUtf8 : codepage::kShiftJis);
}

namespace {

struct CacheEntry {
    unsigned codePage = 0; // marked files are converted to it
    off_t size = 0;
    timespec mtime{};
    std::shared_ptr<const Parsed> parsed;
    std::uint64_t generation = 0; // numbers the parses, from 1 on
};

// Reads `fd` to its end into `bytes`; false, with errno set, when a read fails.
bool ReadToEnd(int fd, std::string& bytes) {
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

// The whole file; none, with errno set, when it cannot be opened or read.
std::optional<std::string> ReadWhole(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::string bytes;
    const bool read = ReadToEnd(fd, bytes);
    const int error = errno;
    close(fd); // read only: its result cannot change what was read
    errno = error;
    if (!read)
        return std::nullopt;
    return bytes;
}

// The parse of `path`, or null when the file cannot be read.
//
// A file that is there but cannot be looked at or read (an I/O error, not
// its absence) is not taken for a missing one while an earlier parse of it
// is known: that parse stands. Otherwise one failed read in a series would
// mix defaults into the settings read before and after it (a default "SRC"
// folder would install a package's whole SRC tree in place of its own).
//
// `generation`, when given, gets the number of the parse handed back (0 for
// none): the same number means the same parse, so the same values.
std::shared_ptr<const Parsed> Load(const std::string& path, std::uint64_t* generation = nullptr) {
    static std::mutex mutex;
    static std::map<std::string, CacheEntry> cache;
    static std::uint64_t parses = 0;
    constexpr std::size_t kCacheLimit = 16;

    auto handBack = [generation](const CacheEntry& entry) {
        if (generation)
            *generation = entry.generation;
        return entry.parsed;
    };
    if (generation)
        *generation = 0;
    auto earlierParse = [&]() -> std::shared_ptr<const Parsed> {
        if (errno == ENOENT || errno == ENOTDIR)
            return nullptr;
        std::lock_guard<std::mutex> lock(mutex);
        auto found = cache.find(path);
        return found != cache.end() && found->second.codePage == ActiveCodePage() ? handBack(found->second)
                                                                                  : nullptr;
    };
    struct stat st {};
    if (path.empty())
        return nullptr;
    if (stat(path.c_str(), &st) != 0)
        return earlierParse();
    if (!S_ISREG(st.st_mode))
        return nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto found = cache.find(path);
        if (found != cache.end() && found->second.codePage == ActiveCodePage() &&
            found->second.size == st.st_size && found->second.mtime.tv_sec == st.st_mtim.tv_sec &&
            found->second.mtime.tv_nsec == st.st_mtim.tv_nsec)
            return handBack(found->second);
    }

    const std::optional<std::string> raw = ReadWhole(path);
    if (!raw)
        return earlierParse();
    auto parsed = ParseProfile(*raw);

    // The time and size seen before reading: a change while reading makes
    // the next read parse again rather than keep a stale parse.
    std::lock_guard<std::mutex> lock(mutex);
    if (cache.size() >= kCacheLimit && cache.find(path) == cache.end())
        cache.clear();
    CacheEntry& entry = cache[path];
    entry = CacheEntry{ActiveCodePage(), st.st_size, st.st_mtim, parsed, ++parses};
    return handBack(entry);
}

} // namespace

std::size_t ReadProfileString(const std::string& section, const std::string& key, const std::string& def,
                              char* buffer, std::size_t size, const std::string& path) {
    if (size == 0 || buffer == nullptr)
        return 0;
    return ReadProfileString(Load(path).get(), section, key, def, buffer, size);
}

unsigned ReadProfileInt(const std::string& section, const std::string& key, unsigned def,
                        const std::string& path) {
    return ReadProfileInt(Load(path).get(), section, key, def);
}

std::uint64_t ProfileGeneration(const std::string& path) {
    std::uint64_t generation = 0;
    Load(path, &generation);
    return generation;
}

SettingsFileRead ReadSettingsFile(const std::string& path, std::string& bytes, std::string& why) {
    bytes.clear();
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return SettingsFileRead::NoFile;
        why = LastErrorText();
        return SettingsFileRead::Failed;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        why = LastErrorText();
        close(fd); // read only: nothing was read
        return SettingsFileRead::Failed;
    }
    if (!S_ISREG(st.st_mode)) {
        close(fd); // read only, nothing read
        return SettingsFileRead::NoFile;
    }
    if (!ReadToEnd(fd, bytes)) {
        why = LastErrorText();
        close(fd); // read only: its result cannot change what was read
        bytes.clear();
        return SettingsFileRead::Failed;
    }
    close(fd); // read only: its result cannot change what was read
    return SettingsFileRead::Read;
}

} // namespace platform
