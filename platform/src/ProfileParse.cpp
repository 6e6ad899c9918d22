// The settings files' syntax and the value rules of the Windows reader,
// the same on both sides; only the decoding of a file's bytes into the active
// encoding is each side's own (ProfileDecode.h).
//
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
#include "platform/ProfileText.h"

#include "ProfileDecode.h"
#include "platform/Text.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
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
    return std::make_shared<const ProfileParse>(Parse(DecodeProfileBytes(bytes)));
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
