/*
 * Splits a settings file into numbered sections and keys and works out its encoding, so that a
 * problem can be tied to a line. Load checks what the path is, reads the raw bytes, picks the
 * encoding from them, converts UTF-16 to UTF-8 and then fills the section list line by line.
 * FindSection and LineOf search that list from the front, which makes the first of several equal
 * names win, so they are useful only after a Load that returned Read.
 */
#include "IniScan.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/CompareFiles.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "platform/Utf8.h"

namespace {

// As the installer's settings reader trims them.
std::string Trim(const std::string& text) {
    return std::string(platform::TrimSpaces(text));
}

// UTF-16 bytes as UTF-8 (a lone surrogate as U+FFFD): only the layout of
// lines and the ASCII names matter to the check.
std::string Utf16ToUtf8(const std::string& bytes, bool bigEndian) {
    std::u16string units;
    platform::AppendUtf16Units(bytes, bigEndian, units);
    return platform::Utf16ToUtf8(units);
}

// The file's lines: CR LF, CR alone and LF alone each end one line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            // Skips the LF of a CR LF pair so that it does not count as a second line end: "a", CR
            // LF, LF, "b" gives "a", an empty line and "b", which keeps the numbers right.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            line += c;
        }
    }
    // Text after the last line end still counts as a line, but a file that ends in a line end gets
    // no extra empty one.
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

bool IsAscii(const std::string& bytes) {
    // The cast is needed where char is signed: bytes from 0x80 up would be negative there and pass
    // as ASCII.
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

} // namespace

bool SameIniName(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Folds A to Z only and ignores the locale, so bytes of multibyte characters must match
        // exactly; "SRC" equals "src".
        auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
        if (fold(a[i]) != fold(b[i]))
            return false;
    }
    return true;
}

bool IsValidShiftJis(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80 || (c >= 0xA1 && c <= 0xDF))
            continue;
        // A lead byte as the last byte has no trail byte and makes the text invalid; the test also
        // keeps the read below within the string.
        if (!platform::IsShiftJisLeadByte(c) || i + 1 >= bytes.size())
            return false;
        const auto t = static_cast<unsigned char>(bytes[++i]);
        if (t < 0x40 || t == 0x7F || t > 0xFC)
            return false;
    }
    return true;
}

bool IsValidUtf8Text(const std::string& bytes) {
    return platform::IsValidUtf8(bytes);
}

IniScan::State IniScan::Load(const std::string& path) {
    sections.clear();
    platform::EntryKind kind = platform::EntryKind::File;
    if (!platform::InspectPath(path, kind)) {
        // InspectPath gives no reason for failing, so a second look separates a path that cannot
        // be examined from one that is absent.
        if (platform::LookUpPath(path) == platform::PathState::Failed) {
            problem = "it cannot be looked at";
            return State::Unreadable;
        }
        problem = "it does not exist";
        return State::Missing;
    }
    // A link is never read: it could show what another file holds.
    if (kind == platform::EntryKind::Link) {
        problem = "it is a symbolic link, which a package may not hold";
        return State::NotAFile;
    }
    if (kind == platform::EntryKind::Folder) {
        problem = "it is a folder, not a file";
        return State::NotAFile;
    }
    if (kind == platform::EntryKind::Other) {
        problem = "it is not a plain file";
        return State::NotAFile;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        problem = std::string("it cannot be opened: ") + std::strerror(errno);
        return State::Unreadable;
    }
    const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        problem = std::string("reading it failed: ") + std::strerror(errno);
        return State::Unreadable;
    }

    std::string text = raw;
    auto starts = [&raw](const char* mark, std::size_t n) {
        return raw.size() >= n && raw.compare(0, n, mark, n) == 0;
    };
    // The order of these tests decides the result. A byte-order mark comes first, then ASCII,
    // which would also pass both later tests, and UTF-8 goes before Shift-JIS because some bytes
    // are valid in both: C2 A9 is one UTF-8 character or two single-byte Shift-JIS ones, and is
    // taken for UTF-8 here.
    if (starts("\xFF\xFE", 2) || starts("\xFE\xFF", 2)) {
        encoding = IniEncoding::Unicode;
        text = Utf16ToUtf8(raw.substr(2), raw[0] == '\xFE');
    } else if (starts("\xEF\xBB\xBF", 3)) {
        encoding = IniEncoding::Unicode;
        text = raw.substr(3);
    } else if (IsAscii(raw)) {
        encoding = IniEncoding::Ascii;
    } else if (IsValidUtf8Text(raw)) {
        encoding = IniEncoding::Utf8;
    } else if (IsValidShiftJis(raw)) {
        encoding = IniEncoding::ShiftJis;
    } else {
        encoding = IniEncoding::Invalid;
    }

    sections.push_back(IniSectionLines());
    unsigned number = 0;
    for (const std::string& rawLine : Lines(text)) {
        ++number;
        // The reader takes such a file for Shift-JIS: these lines get '?'.
        if (encoding == IniEncoding::Invalid && badLine == 0 && !IsValidShiftJis(rawLine))
            badLine = number;
        // Windows reads such a file in the ANSI code page: these lines differ.
        if (encoding == IniEncoding::Utf8 && badLine == 0 && !IsAscii(rawLine))
            badLine = number;
        const std::string line = Trim(rawLine);
        if (line.empty())
            continue;
        empty = false;
        if (line[0] == '[') {
            // Takes the last bracket, so "[a]b]" names the section "a]b" and text after that
            // bracket is ignored. A header without a closing bracket opens no section, and the
            // keys after it go to the section before.
            const std::size_t close = line.rfind(']');
            if (close == std::string::npos || close == 0)
                continue;
            sections.push_back({number, Trim(line.substr(1, close - 1)), {}});
            continue;
        }
        IniKeyLine key;
        key.line = number;
        // Splits at the first '=', so a value may contain more of them: "a=b=c" gives "a" and
        // "b=c". The byte search is sound for Shift-JIS too, as '=' (3D) lies below the lowest
        // trail byte, 40.
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) {
            key.name = line;
        } else {
            key.name = Trim(line.substr(0, equals));
            key.value = Trim(line.substr(equals + 1));
        }
        sections.back().keys.push_back(std::move(key));
    }
    return State::Read;
}

const IniSectionLines* IniScan::FindSection(const std::string& name) const {
    for (const IniSectionLines& section : sections)
        if ((section.line != 0 || section.name.empty()) && SameIniName(section.name, Trim(name)))
            return &section;
    return nullptr;
}

std::optional<unsigned> IniScan::LineOf(const std::string& section,
                                        const std::optional<std::string>& key) const {
    const IniSectionLines* found = FindSection(section);
    if (!found)
        return std::nullopt;
    if (key)
        for (const IniKeyLine& k : found->keys)
            if (SameIniName(k.name, Trim(*key)))
                return k.line;
    if (found->line == 0)
        return std::nullopt;
    return found->line;
}
