// The private-profile reader on POSIX, reproducing the Windows reader:
//
// - The file is UTF-16LE or UTF-16BE after a byte-order mark, UTF-8 after a
//   UTF-8 mark, and otherwise ANSI bytes: UTF-8 when the whole file is valid
//   UTF-8, else Shift-JIS (code page 932, as a package written on Japanese
//   Windows holds it). Every file is converted to the active encoding, as the
//   registry file is, so a Shift-JIS package reads alike under a UTF-8 and a
//   Shift-JIS locale.
// - Lines end at CR, LF or both. Blanks around lines, section names, key
//   names and values are dropped. There is no comment syntax: a line
//   starting with ';' is a key like any other (";Version=1" is the key
//   ";Version"), so it neither hides nor ends anything.
// - "[name]" starts a section (the name runs to the last ']'); a '[' line
//   without ']' is ignored. Keys before the first section belong to a section
//   with an empty name. The first section of a name wins over later ones,
//   which are not merged in; within a section the first key of a name wins.
// - "key=value" splits at the first '='; a line without '=' is a key without
//   a value, which reads as missing.
// - A value (or default) enclosed in a matching pair of '"' or '\'' loses the
//   pair. The default loses its trailing spaces, keeping its first character.
// - Names compare without regard to case (ASCII letters).
//
// Each file is parsed once and the parse reused while its size and
// modification time (and the active code page) stay the same: the settings
// are read many times in a row.
#include "platform/Profile.h"
#include "CodePage.h"
#include "ProfileText.h"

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

struct ProfileParse {
    struct Key {
        std::string name;
        std::optional<std::string> value; // none for a line without '='
    };
    struct Section {
        std::string name;
        std::vector<Key> keys;
    };
    std::vector<Section> sections;
};

namespace {

using Parsed = ProfileParse;
using Key = ProfileParse::Key;
using Section = ProfileParse::Section;

// Converts `bytes` from `from` to the active encoding; what the active
// encoding lacks, and broken sequences, become '?' as Windows makes them.
std::string Convert(const std::string& bytes, const char* from) {
    return codepage::Convert(bytes, from, codepage::ActiveEncoding());
}

std::string Decode(const std::string& raw) {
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

Parsed Parse(const std::string& bytes) {
    Parsed parsed;
    parsed.sections.push_back(Section()); // keys before the first section
    const std::string_view text(bytes);
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = TrimSpaces(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty())
            continue;
        if (line[0] == '[') {
            std::size_t close = line.rfind(']');
            if (close == std::string_view::npos || close == 0)
                continue;
            Section section;
            section.name = std::string(TrimSpaces(line.substr(1, close - 1)));
            parsed.sections.push_back(std::move(section));
            continue;
        }
        Key key;
        std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            key.name = std::string(line);
        } else {
            key.name = std::string(TrimSpaces(line.substr(0, equals)));
            key.value = std::string(TrimSpaces(line.substr(equals + 1)));
        }
        parsed.sections.back().keys.push_back(std::move(key));
    }
    return parsed;
}

struct CacheEntry {
    unsigned codePage = 0; // marked files are converted to it
    off_t size = 0;
    timespec mtime{};
    std::shared_ptr<const Parsed> parsed;
    std::uint64_t generation = 0; // numbers the parses, from 1 on
};

// The whole file; none, with errno set, when it cannot be opened or read.
std::optional<std::string> ReadWhole(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::string bytes;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            close(fd); // read only: its result cannot change what was read
            errno = error;
            return std::nullopt;
        }
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd); // read only, as above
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

// Names that compare equal have equal lengths and last bytes that differ at
// most in ASCII case: the comparison folds ASCII letters only and keeps
// double-byte characters whole. These two tests rule out most names (the
// sections "Install@1" to "Install@9" differ in their last byte only) before
// the slower comparison.
bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    if (a.empty())
        return true;
    auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    return fold(a.back()) == fold(b.back()) && EqualsNoCase(a, b);
}

// The value of the first key of that name in the first section of that name.
const std::optional<std::string>* Find(const Parsed& parsed, const std::string& section,
                                       const std::string& key) {
    const std::string sectionName(TrimSpaces(section));
    const std::string keyName(TrimSpaces(key));
    for (const Section& s : parsed.sections) {
        if (!SameName(s.name, sectionName))
            continue;
        for (const Key& k : s.keys)
            if (SameName(k.name, keyName))
                return &k.value;
        return nullptr;
    }
    return nullptr;
}

std::string StripQuotes(const std::string& text) {
    if (text.size() >= 2 && (text[0] == '"' || text[0] == '\'') && text.back() == text[0])
        return text.substr(1, text.size() - 2);
    return text;
}

// Cuts to `limit` bytes without splitting a double-byte character.
std::string Cut(const std::string& text, std::size_t limit) {
    if (text.size() <= limit)
        return text;
    std::size_t end = 0;
    while (end < limit) {
        std::size_t next = end + CharLength(text, end);
        if (next > limit)
            break;
        end = next;
    }
    return text.substr(0, end);
}

// The value as the Windows reader copies it, before the buffer limit.
std::string ReadValue(const Parsed* parsed, const std::string& section, const std::string& key,
                      const std::string& def) {
    if (parsed) {
        if (const std::optional<std::string>* value = Find(*parsed, section, key))
            if (*value)
                return StripQuotes(**value);
    }
    std::string trimmed = def;
    while (trimmed.size() > 1 && trimmed.back() == ' ')
        trimmed.pop_back();
    return StripQuotes(trimmed);
}

} // namespace

std::shared_ptr<const ProfileParse> ParseProfile(const std::string& bytes) {
    return std::make_shared<const ProfileParse>(Parse(Decode(bytes)));
}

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

std::size_t ReadProfileString(const ProfileParse* parsed, const std::string& section, const std::string& key,
                              const std::string& def, char* buffer, std::size_t size) {
    if (size == 0 || buffer == nullptr)
        return 0;
    const std::string value = Cut(ReadValue(parsed, section, key, def), size - 1);
    std::memcpy(buffer, value.data(), value.size());
    buffer[value.size()] = '\0';
    return value.size();
}

// The Windows reader takes "0x", "0o" and "0b" prefixes, wraps at 32 bits,
// and stops at the first character that is not a digit. A result that is
// negative as a 32-bit number reads as 0.
unsigned ReadProfileInt(const ProfileParse* parsed, const std::string& section, const std::string& key,
                        unsigned def) {
    const std::string text = ReadValue(parsed, section, key, std::string());
    if (text.empty())
        return def;
    std::size_t i = 0;
    while (i < text.size() && static_cast<unsigned char>(text[i]) <= ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    unsigned base = 10;
    if (i + 1 < text.size() && text[i] == '0') {
        if (text[i + 1] == 'x')
            base = 16;
        else if (text[i + 1] == 'o')
            base = 8;
        else if (text[i + 1] == 'b')
            base = 2;
        if (base != 10)
            i += 2;
    }
    std::uint32_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            break;
        if (digit >= base)
            break;
        value = value * base + digit;
    }
    if (negative)
        value = 0u - value;
    return static_cast<std::int32_t>(value) < 0 ? 0u : value;
}

} // namespace platform
