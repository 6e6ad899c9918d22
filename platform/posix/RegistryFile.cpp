#include "RegistryFile.h"

#include <algorithm>
#include <clocale>
#include <cwctype>
#include <locale.h>
#include <string_view>
#include <wctype.h>

#include "CodePage.h"
#include "platform/Text.h"

namespace platform {

namespace {

using Units = std::u16string;
using UnitView = std::u16string_view;

enum class Format { Regedit4, Regedit5, Wine };

char16_t FoldAscii(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
}

bool EqualsNoCase(UnitView a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool StartsWithNoCase(UnitView text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t';
}

UnitView TrimBlanks(UnitView v) {
    while (!v.empty() && (IsBlank(v.front()) || v.front() == u'\r'))
        v.remove_prefix(1);
    while (!v.empty() && (IsBlank(v.back()) || v.back() == u'\r'))
        v.remove_suffix(1);
    return v;
}

int HexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// Lenient UTF-8 decoding: a byte that starts no valid sequence becomes U+FFFD.
void DecodeUtf8(std::string_view bytes, Units& out) {
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t cp = codepage::NextUtf8(bytes, i);
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
}

void DecodeUtf16Le(std::string_view bytes, Units& out) {
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                            (static_cast<unsigned char>(bytes[i + 1]) << 8)));
}

Units DecodeUtf16Le(std::string_view bytes) {
    Units out;
    DecodeUtf16Le(bytes, out);
    return out;
}

// UTF-16 to the narrow code page, as WideCharToMultiByte does with its
// default character: what the code page cannot hold becomes '?'.
class NarrowConverter {
public:
    explicit NarrowConverter(unsigned codePage)
        : shiftJis(codePage == 932), toSjis(codepage::kUtf16Le, codepage::kShiftJis) {}

    std::string operator()(UnitView units) {
        std::string out;
        out.reserve(units.size());
        bool ascii = true;
        for (char16_t u : units) {
            if (u >= 0x80) {
                ascii = false;
                break;
            }
            out += static_cast<char>(u);
        }
        if (ascii)
            return out; // the same in both code pages: no conversion needed
        out.clear();
        if (shiftJis) {
            std::string bytes;
            bytes.reserve(units.size() * 2);
            for (char16_t u : units) {
                bytes += static_cast<char>(u & 0xFF);
                bytes += static_cast<char>(u >> 8);
            }
            return toSjis(bytes);
        }
        for (std::size_t i = 0; i < units.size(); ++i) {
            char32_t cp = units[i];
            if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
                units[i + 1] <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
                ++i;
            }
            codepage::AppendUtf8(out, cp); // a lone surrogate becomes U+FFFD
        }
        return out;
    }

private:
    bool shiftJis;
    codepage::Converter toSjis;
};

// How the bytes of a file's lines are decoded into UTF-16 units.
enum class Encoding { Utf16Le, Utf8, ShiftJis };

// The lines of a file's bytes, each decoded when it is reached, so that the
// file is never held a second time in another form. A line ends at LF (a
// CR before it is trimmed by the parser); 0x0A is never part of a Shift-JIS
// or UTF-8 multibyte character, and in UTF-16 only a whole unit ends a line.
class LineReader {
public:
    LineReader(std::string_view bytes, Encoding encoding)
        : bytes(bytes), encoding(encoding), fromSjis(codepage::kShiftJis, codepage::kUtf16Le) {}

    // The next line into `line`; false after the last one. The text after
    // the last LF is a line of its own (possibly empty), as is an empty file.
    bool Next(Units& line) {
        if (done)
            return false;
        std::string_view raw;
        if (encoding == Encoding::Utf16Le) {
            std::size_t end = pos;
            while (end + 1 < bytes.size() && !(bytes[end] == '\n' && bytes[end + 1] == '\0'))
                end += 2;
            if (end + 1 >= bytes.size()) {
                raw = bytes.substr(pos);
                done = true;
            } else {
                raw = bytes.substr(pos, end - pos);
                pos = end + 2;
            }
        } else {
            const std::size_t end = bytes.find('\n', pos);
            if (end == std::string_view::npos) {
                raw = bytes.substr(pos);
                done = true;
            } else {
                raw = bytes.substr(pos, end - pos);
                pos = end + 1;
            }
        }
        Decode(raw, line);
        return true;
    }

private:
    void Decode(std::string_view raw, Units& line) {
        line.clear();
        if (encoding == Encoding::Utf16Le) {
            DecodeUtf16Le(raw, line);
            return;
        }
        bool ascii = true;
        for (char c : raw)
            ascii = ascii && static_cast<unsigned char>(c) < 0x80;
        if (ascii) {
            line.assign(raw.begin(), raw.end());
        } else if (encoding == Encoding::Utf8) {
            DecodeUtf8(raw, line);
        } else {
            // Shift-JIS bytes (a REGEDIT4 export from Japanese Windows): the
            // units of each character, so that a trail byte 0x5C is never
            // taken for a backslash; bad bytes become '?'.
            DecodeUtf16Le(fromSjis(raw), line);
        }
    }

    std::string_view bytes;
    Encoding encoding;
    codepage::Converter fromSjis;
    std::size_t pos = 0;
    bool done = false;
};

// Reads a quoted text that starts after the opening quote at `pos` and ends
// at an unescaped `terminator`. regedit escapes only `\\` and `\"`; Wine
// writes C escapes, \x with up to four hex digits for a UTF-16 unit, and
// octal. False when the terminator is missing.
bool ReadQuoted(UnitView line, std::size_t& pos, char16_t terminator, bool wineEscapes, Units& out) {
    out.clear();
    while (pos < line.size()) {
        char16_t c = line[pos++];
        if (c == terminator)
            return true;
        if (c != u'\\' || pos >= line.size()) {
            out += c;
            continue;
        }
        char16_t e = line[pos];
        if (!wineEscapes) {
            if (e == u'\\' || e == u'"') {
                out += e;
                ++pos;
            } else {
                out += c;
            }
            continue;
        }
        ++pos;
        // The single-letter C escapes, each with the unit it stands for.
        static const char16_t kLetters[] = u"abefnrtv";
        static const char16_t kUnits[] = u"\a\b\x1b\f\n\r\t\v";
        if (const char16_t* letter = std::char_traits<char16_t>::find(kLetters, 8, e)) {
            out += kUnits[letter - kLetters];
            continue;
        }
        switch (e) {
        case u'x': {
            std::uint32_t value = 0;
            int digits = 0;
            while (digits < 4 && pos < line.size() && HexDigit(line[pos]) >= 0) {
                value = value * 16 + static_cast<std::uint32_t>(HexDigit(line[pos++]));
                ++digits;
            }
            if (digits == 0)
                out += u'x';
            else
                out += static_cast<char16_t>(value);
            break;
        }
        default:
            if (e >= u'0' && e <= u'7') {
                std::uint32_t value = e - u'0';
                for (int digits = 1;
                     digits < 3 && pos < line.size() && line[pos] >= u'0' && line[pos] <= u'7'; ++digits)
                    value = value * 8 + (line[pos++] - u'0');
                out += static_cast<char16_t>(value);
            } else {
                out += e;
            }
        }
    }
    return false;
}

// A hex number of at most eight digits that makes up all of `text`.
bool ReadHex32(UnitView text, std::uint32_t& value) {
    if (text.empty() || text.size() > 8)
        return false;
    value = 0;
    for (char16_t c : text) {
        int d = HexDigit(c);
        if (d < 0)
            return false;
        value = value * 16 + static_cast<std::uint32_t>(d);
    }
    return true;
}

// "aa,bb,..." (blanks allowed around each byte) into bytes.
bool ReadHexBytes(UnitView text, std::string& bytes) {
    bytes.clear();
    text = TrimBlanks(text);
    if (text.empty())
        return true;
    std::size_t start = 0;
    for (;;) {
        std::size_t comma = text.find(u',', start);
        UnitView token =
            TrimBlanks(text.substr(start, comma == UnitView::npos ? UnitView::npos : comma - start));
        bool last = comma == UnitView::npos;
        if (token.empty()) {
            // A trailing comma is tolerated; an empty byte in the middle is not.
            return last || comma + 1 == text.size();
        }
        std::uint32_t value = 0;
        if (token.size() > 2 || !ReadHex32(token, value))
            return false;
        bytes += static_cast<char>(value);
        if (last || comma + 1 == text.size())
            return true;
        start = comma + 1;
    }
}

class Parser {
public:
    Parser(LineReader& reader, Format format, Encoding encoding, RegistryTree& tree)
        : reader(reader), format(format), encoding(encoding), tree(tree), narrow(tree.CodePage()) {}

    // Reads the lines after the header.
    void Run() {
        Units text;
        while (reader.Next(text)) {
            UnitView line = TrimBlanks(text);
            if (line.empty())
                continue;
            if (line[0] == u';') {
                if (format == Format::Wine)
                    ReadRelativeTo(line);
                continue;
            }
            if (line[0] == u'[') {
                current = format == Format::Wine ? ReadWineKey(line) : ReadRegeditKey(line);
                continue;
            }
            if (line[0] == u'"' || line[0] == u'@')
                ReadValue(line);
            // Anything else ("#time=...", "#link", stray text) is skipped.
        }
    }

private:
    // ";; All keys relative to REGISTRY\\Machine" (older Wine: "\\Machine").
    // A file relative to anything else (user.reg) holds no machine keys.
    void ReadRelativeTo(UnitView line) {
        static const std::string_view marker = ";; All keys relative to ";
        if (!StartsWithNoCase(line, marker))
            return;
        UnitView rest = TrimBlanks(line.substr(marker.size()));
        Units relative;
        std::size_t pos = 0;
        ReadQuoted(rest, pos, u'\0', true, relative);
        UnitView r(relative);
        while (!r.empty() && r.front() == u'\\')
            r.remove_prefix(1);
        if (StartsWithNoCase(r, "REGISTRY\\"))
            r.remove_prefix(9);
        machineRelative = EqualsNoCase(r, "Machine");
    }

    std::size_t AddPath(const std::vector<Units>& components) {
        std::size_t key = RegistryTree::root;
        for (const Units& component : components) {
            if (component.empty())
                continue;
            key = tree.AddSubkey(key, narrow(component));
        }
        return key;
    }

    static std::vector<Units> SplitPath(UnitView path) {
        std::vector<Units> parts;
        std::size_t start = 0;
        for (;;) {
            std::size_t slash = path.find(u'\\', start);
            parts.emplace_back(path.substr(start, slash == UnitView::npos ? UnitView::npos : slash - start));
            if (slash == UnitView::npos)
                return parts;
            start = slash + 1;
        }
    }

    std::size_t ReadRegeditKey(UnitView line) {
        std::size_t close = line.rfind(u']');
        if (close == UnitView::npos || close == 0)
            return RegistryTree::npos;
        UnitView path = line.substr(1, close - 1);
        if (!path.empty() && path[0] == u'-')
            return RegistryTree::npos; // a key to delete, not one to read
        std::vector<Units> parts = SplitPath(path);
        if (!EqualsNoCase(parts[0], "HKEY_LOCAL_MACHINE"))
            return RegistryTree::npos;
        parts.erase(parts.begin());
        return AddPath(parts);
    }

    std::size_t ReadWineKey(UnitView line) {
        if (!machineRelative)
            return RegistryTree::npos;
        std::size_t pos = 1;
        Units path;
        if (!ReadQuoted(line, pos, u']', true, path))
            return RegistryTree::npos;
        return AddPath(SplitPath(path));
    }

    void ReadValue(UnitView line) {
        if (current == RegistryTree::npos)
            return;
        const bool wineEscapes = format == Format::Wine;
        RegistryValue value;
        std::size_t pos = 1;
        if (line[0] == u'"') {
            Units name;
            if (!ReadQuoted(line, pos, u'"', wineEscapes, name))
                return;
            value.name = narrow(name);
        }
        while (pos < line.size() && IsBlank(line[pos]))
            ++pos;
        if (pos >= line.size() || line[pos] != u'=')
            return;
        ++pos;
        while (pos < line.size() && IsBlank(line[pos]))
            ++pos;
        UnitView data = line.substr(pos);

        if (!data.empty() && data[0] == u'"') {
            std::size_t p = 1;
            Units text;
            if (!ReadQuoted(data, p, u'"', wineEscapes, text))
                return;
            value.type = kRegSz;
            value.data = narrow(text) + '\0';
        } else if (StartsWithNoCase(data, "dword:")) {
            std::uint32_t number = 0;
            if (!ReadHex32(TrimBlanks(data.substr(6)), number))
                return;
            value.type = kRegDword;
            for (int k = 0; k < 4; ++k)
                value.data += static_cast<char>((number >> (8 * k)) & 0xFF);
        } else if (StartsWithNoCase(data, "str(")) {
            // Wine: a typed text, str(2):"..." for REG_EXPAND_SZ and so on.
            std::size_t close = data.find(u')');
            std::uint32_t type = 0;
            if (close == UnitView::npos || !ReadHex32(data.substr(4, close - 4), type) ||
                data.substr(close + 1, 2) != u":\"")
                return;
            std::size_t p = close + 3;
            Units text;
            if (!ReadQuoted(data, p, u'"', true, text))
                return;
            value.type = type;
            value.data = narrow(text) + '\0';
        } else if (StartsWithNoCase(data, "hex")) {
            if (!ReadHexValue(data, value))
                return;
        } else {
            return; // "-" (delete the value) or something unknown
        }
        tree.SetValue(current, std::move(value));
    }

    // hex:aa,bb or hex(n):aa,bb, continued on the next lines while a line
    // ends with a backslash.
    bool ReadHexValue(UnitView data, RegistryValue& value) {
        std::size_t colon = data.find(u':');
        if (colon == UnitView::npos)
            return false;
        UnitView kind = data.substr(3, colon - 3);
        std::uint32_t type = kRegBinary;
        if (!kind.empty()) {
            if (kind.size() < 3 || kind.front() != u'(' || kind.back() != u')' ||
                !ReadHex32(kind.substr(1, kind.size() - 2), type))
                return false;
        }
        Units joined(TrimBlanks(data.substr(colon + 1)));
        Units next;
        while (!joined.empty() && joined.back() == u'\\' && reader.Next(next)) {
            joined.pop_back();
            joined += TrimBlanks(next);
        }
        std::string bytes;
        if (!ReadHexBytes(joined, bytes))
            return false;
        value.type = type;
        if (type == kRegSz || type == kRegExpandSz || type == kRegMultiSz) {
            // RegQueryValueExA gives texts in the narrow code page. Texts of
            // a Unicode file are UTF-16LE bytes; those of a REGEDIT4 file are
            // bytes of the file's own encoding.
            if (format != Format::Regedit4)
                value.data = narrow(DecodeUtf16Le(bytes));
            else if (encoding == Encoding::ShiftJis && tree.CodePage() != 932)
                value.data = codepage::Convert(bytes, codepage::kShiftJis, codepage::kUtf8);
            else if (encoding == Encoding::Utf8 && tree.CodePage() == 932)
                value.data = codepage::Convert(bytes, codepage::kUtf8, codepage::kShiftJis);
            else
                value.data = std::move(bytes);
        } else {
            value.data = std::move(bytes);
        }
        return true;
    }

    LineReader& reader;
    Format format;
    Encoding encoding;
    RegistryTree& tree;
    NarrowConverter narrow;
    std::size_t current = RegistryTree::npos;
    bool machineRelative = true;
};

bool HeaderFormat(UnitView firstLine, Format& format) {
    UnitView header = TrimBlanks(firstLine);
    if (header == u"REGEDIT4")
        format = Format::Regedit4;
    else if (header == u"Windows Registry Editor Version 5.00")
        format = Format::Regedit5;
    else if (header == u"WINE REGISTRY Version 2")
        format = Format::Wine;
    else
        return false;
    return true;
}

// The bytes in which the first line must end.
constexpr std::size_t kHeaderWindow = 4096;

// The encoding of the file's lines and where they start, from the byte
// order mark; false when there is none.
bool ByteOrderMark(std::string_view bytes, Encoding& encoding, std::size_t& start) {
    if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFF\xFE") {
        encoding = Encoding::Utf16Le;
        start = 2;
        return true;
    }
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        encoding = Encoding::Utf8;
        start = 3;
        return true;
    }
    return false;
}

// The format named by the first line, and the encoding of the lines.
// Without a byte order mark the header is ASCII in either encoding; a
// REGEDIT4 file holds ANSI texts, which are Shift-JIS (code page 932, the
// Windows this program serves) unless the whole file is valid UTF-8 (plain
// ASCII, or a file written by hand on Linux). Wine files and a version 5.00
// file saved without its mark are UTF-8.
bool Identify(std::string_view bytes, bool whole, Format& format, Encoding& encoding, std::size_t& start) {
    start = 0;
    const bool marked = ByteOrderMark(bytes, encoding, start);
    if (!marked)
        encoding = Encoding::Utf8;
    // Only the first bytes are looked at: a header line runs to a few dozen
    // characters, and a file that is none (megabytes without a line end, or
    // of zeros) is refused without decoding it.
    std::string_view window = bytes.substr(start, kHeaderWindow);
    LineReader reader(window, encoding);
    Units header;
    Units second;
    reader.Next(header);
    const bool lineEnds = reader.Next(second) || bytes.size() - start <= kHeaderWindow;
    if (!lineEnds || !HeaderFormat(header, format))
        return false;
    if (!marked && format == Format::Regedit4 && whole && !codepage::IsValidUtf8(bytes))
        encoding = Encoding::ShiftJis;
    return true;
}

} // namespace

RegistryTree::RegistryTree(unsigned codePage) : codePage(codePage == 932 ? 932 : 65001) {
    keys.push_back(RegistryTreeKey{"HKEY_LOCAL_MACHINE", {}, {}});
}

std::string RegistryTree::Fold(const std::string& name) const {
    std::string folded = name;
    for (std::size_t i = 0; i < folded.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(folded[i]);
        if (codePage == 932 && IsShiftJisLeadByte(c) && i + 1 < folded.size()) {
            ++i; // the trail byte belongs to the character, whatever its value
            continue;
        }
        if (c >= 'A' && c <= 'Z')
            folded[i] = static_cast<char>(c + 32);
    }
    return folded;
}

std::size_t RegistryTree::Subkey(std::size_t parent, const std::string& name) const {
    auto it = byName.find({parent, Fold(name)});
    return it == byName.end() ? npos : it->second;
}

std::size_t RegistryTree::AddSubkey(std::size_t parent, const std::string& name) {
    auto [it, added] = byName.try_emplace({parent, Fold(name)}, keys.size());
    if (added) {
        keys.push_back(RegistryTreeKey{name, {}, {}});
        keys[parent].subkeys.push_back(it->second);
    }
    return it->second;
}

std::size_t RegistryTree::FindValue(std::size_t key, const std::string& folded) const {
    const std::vector<RegistryValue>& values = keys[key].values;
    if (values.size() > kIndexedValues) {
        auto it = valueIndex.find({key, folded});
        return it == valueIndex.end() ? npos : it->second;
    }
    for (std::size_t i = 0; i < values.size(); ++i)
        if (values[i].name.size() == folded.size() && Fold(values[i].name) == folded)
            return i;
    return npos;
}

const RegistryValue* RegistryTree::Value(std::size_t key, const std::string& name) const {
    if (key >= keys.size())
        return nullptr;
    const std::size_t found = FindValue(key, Fold(name));
    return found == npos ? nullptr : &keys[key].values[found];
}

void RegistryTree::SetValue(std::size_t key, RegistryValue value) {
    const std::string folded = Fold(value.name);
    std::vector<RegistryValue>& values = keys[key].values;
    const std::size_t found = FindValue(key, folded);
    if (found != npos) {
        values[found] = std::move(value);
        return;
    }
    values.push_back(std::move(value));
    if (values.size() == kIndexedValues + 1) {
        // From here on the key is looked up through the index.
        for (std::size_t i = 0; i < values.size(); ++i)
            valueIndex.emplace(std::make_pair(key, Fold(values[i].name)), i);
    } else if (values.size() > kIndexedValues + 1) {
        valueIndex.emplace(std::make_pair(key, folded), values.size() - 1);
    }
}

bool IsRegistryFileStart(std::string_view bytes) {
    Format format;
    Encoding encoding;
    std::size_t start;
    return Identify(bytes, false, format, encoding, start);
}

bool ParseRegistryText(std::string_view bytes, RegistryTree& tree, unsigned codePage) {
    tree = RegistryTree(codePage);
    Format format;
    Encoding encoding;
    std::size_t start;
    if (!Identify(bytes, true, format, encoding, start))
        return false;
    LineReader reader(bytes.substr(start), encoding);
    Units header;
    reader.Next(header);
    Parser(reader, format, encoding, tree).Run();
    tree.SortSubkeys();
    return true;
}

void RegistryTree::SortSubkeys() {
    // Windows keeps a key's subkeys sorted by their names in capitals, as
    // UTF-16 units; ASCII letters and all others that have capitals fold.
    locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    codepage::Converter toUnits(codePage == 932 ? codepage::kShiftJis : codepage::kUtf8, codepage::kUtf16Le);
    std::vector<std::pair<Units, std::size_t>> order;
    for (RegistryTreeKey& key : keys) {
        if (key.subkeys.size() < 2)
            continue;
        order.clear();
        for (std::size_t sub : key.subkeys) {
            Units name = DecodeUtf16Le(toUnits(keys[sub].name));
            for (char16_t& u : name) {
                if (u >= u'a' && u <= u'z')
                    u = static_cast<char16_t>(u - 32);
                else if (u >= 0x80 && (u < 0xD800 || u > 0xDFFF) && unicode != static_cast<locale_t>(0))
                    u = static_cast<char16_t>(towupper_l(u, unicode));
            }
            order.emplace_back(std::move(name), sub);
        }
        std::stable_sort(order.begin(), order.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::size_t i = 0; i < order.size(); ++i)
            key.subkeys[i] = order[i].second;
    }
    if (unicode != static_cast<locale_t>(0))
        freelocale(unicode);
}

std::size_t FindMachineKey32(const RegistryTree& tree, const std::string& path) {
    // Split at every backslash that is a character of its own: under code
    // page 932 the trail byte of a double-byte character (ソ is 83 5C) is not.
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < path.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(path[i]);
        if (tree.CodePage() == 932 && IsShiftJisLeadByte(c) && i + 1 < path.size()) {
            parts.back() += path.substr(i, 2);
            ++i;
        } else if (c == '\\') {
            parts.emplace_back();
        } else {
            parts.back() += static_cast<char>(c);
        }
    }
    if (parts.size() > 1 && parts.back().empty())
        parts.pop_back(); // one trailing backslash
    if (parts.size() == 1 && parts[0].empty())
        return RegistryTree::root;
    for (const std::string& part : parts)
        if (part.empty())
            return RegistryTree::npos;

    std::size_t key = RegistryTree::root;
    std::size_t first = 0;
    if (tree.Fold(parts[0]) == "software" && (parts.size() < 2 || tree.Fold(parts[1]) != "wow6432node")) {
        std::size_t wow = tree.Subkey(tree.Subkey(RegistryTree::root, "SOFTWARE"), "Wow6432Node");
        if (wow != RegistryTree::npos) {
            key = wow;
            first = 1;
        }
    }
    for (std::size_t i = first; i < parts.size() && key != RegistryTree::npos; ++i)
        key = tree.Subkey(key, parts[i]);
    return key;
}

} // namespace platform
