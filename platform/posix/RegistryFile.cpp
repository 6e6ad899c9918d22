#include "RegistryFile.h"

#include <algorithm>
#include <string>
#include <string_view>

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

bool StartsWith(UnitView text, UnitView prefix) {
    return text.substr(0, prefix.size()) == prefix;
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

// The bytes of a source in memory.
class MemorySource : public RegistrySource {
public:
    explicit MemorySource(std::string_view bytes) : bytes(bytes) {}
    std::ptrdiff_t Read(char* to, std::size_t count) override {
        const std::string_view piece = bytes.substr(at, count);
        std::copy(piece.begin(), piece.end(), to);
        at += piece.size();
        return static_cast<std::ptrdiff_t>(piece.size());
    }
    bool Rewind() override {
        at = 0;
        return true;
    }

private:
    std::string_view bytes;
    std::size_t at = 0;
};

// The lines of a source, as bytes, read in pieces: only the piece that holds
// the current line is kept. A line ends at CR LF, LF or CR alone, as regedit
// reads them; 0x0A and 0x0D are never part of a Shift-JIS or UTF-8
// multibyte character, and in UTF-16 only a whole unit ends a line.
class RawLines {
public:
    RawLines(RegistrySource& source, bool utf16) : source(source), utf16(utf16) {}

    // The bytes from the current place on: at least `count` of them unless
    // the source ends before.
    std::string_view Peek(std::size_t count) {
        while (buffer.size() - begin < count && Fill()) {
        }
        return std::string_view(buffer).substr(begin);
    }
    // Whether Peek has seen everything up to the end.
    bool AtEnd() const { return ended; }
    void Skip(std::size_t count) { begin += std::min(count, buffer.size() - begin); }

    // The next line into `raw`, valid until the next call; false after the
    // last one. The text after the last LF is a line of its own (possibly
    // empty), as is an empty source.
    bool Next(std::string_view& raw) {
        if (done)
            return false;
        const std::size_t unit = utf16 ? 2 : 1;
        for (;;) {
            std::size_t end = std::string_view::npos;
            if (utf16) {
                for (std::size_t at = begin + scanned; at + 1 < buffer.size(); at += 2)
                    if ((buffer[at] == '\n' || buffer[at] == '\r') && buffer[at + 1] == '\0') {
                        end = at;
                        break;
                    }
            } else {
                end = buffer.find_first_of("\r\n", begin + scanned);
            }
            // A CR at the end of what is read may be the first half of CR LF.
            if (end != std::string_view::npos && buffer[end] == '\r' && end + 2 * unit > buffer.size() &&
                !ended) {
                scanned = end - begin;
                Fill();
                continue;
            }
            if (end != std::string_view::npos) {
                raw = std::string_view(buffer).substr(begin, end - begin);
                const bool crLf = buffer[end] == '\r' && end + 2 * unit <= buffer.size() &&
                                  buffer[end + unit] == '\n' && (!utf16 || buffer[end + unit + 1] == '\0');
                begin = end + (crLf ? 2 : 1) * unit;
                scanned = 0;
                return true;
            }
            scanned = buffer.size() - begin;
            if (utf16)
                scanned &= ~static_cast<std::size_t>(1); // whole units only
            if (!Fill()) {
                raw = std::string_view(buffer).substr(begin);
                begin = buffer.size();
                done = true;
                return true;
            }
        }
    }

    // Whether the source failed; the lines read are then not all there are.
    bool Failed() const { return failed; }

private:
    // Reads one more piece behind what is left of the current line; false
    // at the end of the source or on an error.
    bool Fill() {
        if (ended)
            return false;
        if (begin > 0) {
            buffer.erase(0, begin);
            begin = 0;
        }
        const std::size_t have = buffer.size();
        buffer.resize(have + piece);
        const std::ptrdiff_t got = source.Read(&buffer[have], piece);
        piece = std::min(piece * 2, kPiece);
        buffer.resize(have + static_cast<std::size_t>(std::max<std::ptrdiff_t>(got, 0)));
        if (got <= 0) {
            ended = true;
            failed = got < 0;
            return false;
        }
        return true;
    }

    // Pieces grow from a few kilobytes (most files are small) to kPiece.
    static constexpr std::size_t kPiece = 256 * 1024;
    std::size_t piece = 4096;
    RegistrySource& source;
    bool utf16;
    std::string buffer;
    std::size_t begin = 0;   // where the current line starts in buffer
    std::size_t scanned = 0; // bytes after begin known to hold no line end
    bool ended = false;
    bool failed = false;
    bool done = false;
};

// The lines of a file, each decoded into UTF-16 units when it is reached.
class LineReader {
public:
    LineReader(RawLines& lines, Encoding encoding)
        : lines(lines), encoding(encoding), fromSjis(codepage::kShiftJis, codepage::kUtf16Le) {}

    // The next line into `line`; false after the last one.
    bool Next(Units& line) {
        std::string_view raw;
        if (!lines.Next(raw))
            return false;
        Decode(raw, line);
        return true;
    }

    // The next line that starts, after blanks, with one of `starts` (ASCII),
    // into `line`; the others are passed over without being decoded. False
    // after the last line.
    bool NextStartingWith(std::string_view starts, Units& line) {
        std::string_view raw;
        while (lines.Next(raw)) {
            char16_t first = 0;
            const std::size_t step = encoding == Encoding::Utf16Le ? 2 : 1;
            for (std::size_t at = 0; at + step <= raw.size(); at += step) {
                const char16_t unit =
                    step == 2 ? codepage::Utf16LeUnit(raw, at) : static_cast<unsigned char>(raw[at]);
                if (!IsBlank(unit) && unit != u'\r') {
                    first = unit;
                    break;
                }
            }
            if (first != 0 && first < 0x80 &&
                starts.find(static_cast<char>(first)) != std::string_view::npos) {
                Decode(raw, line);
                return true;
            }
        }
        return false;
    }

private:
    void Decode(std::string_view raw, Units& line) {
        line.clear();
        if (encoding == Encoding::Utf16Le) {
            codepage::AppendUtf16Le(raw, line);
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
            codepage::AppendUtf16Le(fromSjis(raw), line);
        }
    }

    RawLines& lines;
    Encoding encoding;
    codepage::Converter fromSjis;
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

// Whether what follows a value is nothing but blanks and perhaps a comment.
bool EndsLine(UnitView rest) {
    std::size_t at = 0;
    while (at < rest.size() && IsBlank(rest[at]))
        ++at;
    return at == rest.size() || rest[at] == u';';
}

// The part of a line before its comment, without the blanks around it.
UnitView BeforeComment(UnitView text) {
    const std::size_t semicolon = text.find(u';');
    return TrimBlanks(text.substr(0, semicolon));
}

// The bytes of "aa,bb,...", given in pieces (a value continued over lines
// comes line by line, each piece ending after a comma): each byte is hex
// digits with blanks before it, not after, and at most 0xFF ("1" and "001"
// are byte 1); a comma follows each but the last, and a trailing comma is
// tolerated.
class HexBytes {
public:
    void Add(UnitView piece) {
        for (char16_t c : piece)
            Take(c);
    }

    // False when the text was no list of bytes.
    bool Finish(std::string& out) {
        if (!bad && digits > 0)
            bytes += static_cast<char>(value);
        out = std::move(bytes);
        return !bad;
    }

private:
    void Take(char16_t c) {
        if (bad)
            return;
        const int d = HexDigit(c);
        if (ended) {
            bad = !IsBlank(c); // only blanks after the last byte's digits
        } else if (d >= 0) {
            value = value * 16 + static_cast<std::uint32_t>(d);
            if (value > 0xFF)
                bad = true;
            ++digits;
        } else if (c == u',' && digits > 0) {
            bytes += static_cast<char>(value);
            value = 0;
            digits = 0;
        } else if (IsBlank(c) && digits == 0) {
            // blanks before a byte
        } else if (IsBlank(c)) {
            ended = true; // a blank after digits: nothing but blanks may follow
        } else {
            bad = true;
        }
    }

    std::string bytes;
    std::uint32_t value = 0;
    int digits = 0;
    bool ended = false; // blanks followed the last digits
    bool bad = false;
};

class Parser {
public:
    Parser(LineReader& reader, Format format, RegistryTree& tree)
        : reader(reader), format(format), tree(tree), narrow(tree.CodePage()) {}

    // Reads the lines after the header.
    void Run() {
        Units text;
        // Other lines ("#time=...", "#link", stray text) are passed over.
        while (reader.NextStartingWith(";[\"@", text)) {
            UnitView line = TrimBlanks(text);
            if (line[0] == u';') {
                if (format == Format::Wine)
                    ReadRelativeTo(line);
                continue;
            }
            if (line[0] == u'[') {
                current = format == Format::Wine ? ReadWineKey(line) : ReadRegeditKey(line);
                continue;
            }
            ReadValue(line); // a line starting with '"' or '@'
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

    // Windows refuses a key name longer than this, in UTF-16 units.
    static constexpr std::size_t kMaxKeyName = 255;

    // The key at the path, made with the keys above it when missing. A name
    // over Windows' limit makes no key (the keys above it stay made), so
    // the values that follow belong nowhere.
    std::size_t AddPath(const std::vector<Units>& components) {
        std::size_t key = RegistryTree::root;
        for (const Units& component : components) {
            if (component.empty())
                continue;
            if (component.size() > kMaxKeyName)
                return RegistryTree::npos;
            key = tree.AddSubkey(key, narrow(component));
            if (key == RegistryTree::npos)
                break;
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
        const bool remove = !path.empty() && path[0] == u'-';
        if (remove)
            path.remove_prefix(1);
        std::vector<Units> parts = SplitPath(path);
        if (!EqualsNoCase(parts[0], "HKEY_LOCAL_MACHINE"))
            return RegistryTree::npos;
        parts.erase(parts.begin());
        if (remove) {
            RemovePath(parts); // and the values after it belong nowhere
            return RegistryTree::npos;
        }
        return AddPath(parts);
    }

    // [-path]: the key and all below it go.
    void RemovePath(const std::vector<Units>& components) {
        std::size_t parent = RegistryTree::npos;
        std::size_t key = RegistryTree::root;
        Units last;
        for (const Units& component : components) {
            if (component.empty())
                continue;
            if (key == RegistryTree::npos)
                return;
            parent = key;
            last = component;
            key = tree.Subkey(key, narrow(component));
        }
        if (parent != RegistryTree::npos && key != RegistryTree::npos)
            tree.RemoveSubkey(parent, narrow(last));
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
        std::string name;
        std::uint32_t type = 0;
        std::string data;
        std::size_t pos = 1;
        if (line[0] == u'"') {
            Units quoted;
            if (!ReadQuoted(line, pos, u'"', wineEscapes, quoted))
                return;
            name = narrow(quoted);
        }
        while (pos < line.size() && IsBlank(line[pos]))
            ++pos;
        if (pos >= line.size() || line[pos] != u'=')
            return;
        ++pos;
        while (pos < line.size() && IsBlank(line[pos]))
            ++pos;
        UnitView text = line.substr(pos);

        // The type words are lower case; a value may be followed by blanks
        // and a comment, by nothing else.
        if (!text.empty() && text[0] == u'"') {
            std::size_t p = 1;
            Units quoted;
            if (!ReadQuoted(text, p, u'"', wineEscapes, quoted) || !EndsLine(text.substr(p)))
                return;
            type = kRegSz;
            data = narrow(quoted) + '\0';
        } else if (format != Format::Wine && !text.empty() && text[0] == u'-') {
            if (EndsLine(text.substr(1)))
                tree.RemoveValue(current, name); // "name"=- deletes the value
            return;
        } else if (StartsWith(text, u"dword:")) {
            std::uint32_t number = 0;
            if (!ReadHex32(BeforeComment(text.substr(6)), number))
                return;
            type = kRegDword;
            for (int k = 0; k < 4; ++k)
                data += static_cast<char>((number >> (8 * k)) & 0xFF);
        } else if (format == Format::Wine && StartsWith(text, u"str(")) {
            // Wine: a typed text, str(2):"..." for REG_EXPAND_SZ and so on.
            std::size_t close = text.find(u')');
            if (close == UnitView::npos || !ReadHex32(text.substr(4, close - 4), type) ||
                text.substr(close + 1, 2) != u":\"")
                return;
            std::size_t p = close + 3;
            Units quoted;
            if (!ReadQuoted(text, p, u'"', true, quoted))
                return;
            data = narrow(quoted) + '\0';
        } else if (StartsWith(text, u"hex")) {
            if (!ReadHexValue(text, type, data))
                return;
        } else {
            return; // something unknown
        }
        tree.SetValue(current, name, type, data);
    }

    // hex:aa,bb or hex(n):aa,bb, continued on the next lines while a line
    // ends with a comma and a backslash (a comment may follow; the first
    // line may hold the backslash alone after the colon). Blank lines
    // and comment lines inside are passed over; the end of the file ends
    // the value. A backslash after anything but a comma makes the value
    // malformed and continues nothing.
    bool ReadHexValue(UnitView text, std::uint32_t& type, std::string& data) {
        std::size_t colon = text.find(u':');
        if (colon == UnitView::npos)
            return false;
        UnitView kind = text.substr(3, colon - 3);
        type = kRegBinary;
        if (!kind.empty()) {
            // hex(n) with n in hex, blanks before it allowed; hex() is type 0
            if (kind.size() < 2 || kind.front() != u'(' || kind.back() != u')')
                return false;
            UnitView number = kind.substr(1, kind.size() - 2);
            while (!number.empty() && IsBlank(number.front()))
                number.remove_prefix(1);
            type = 0;
            if (!number.empty() && !ReadHex32(number, type))
                return false;
        }
        HexBytes hex;
        UnitView piece = BeforeComment(text.substr(colon + 1));
        Units next;
        for (bool first = true; !piece.empty() && piece.back() == u'\\'; first = false) {
            piece.remove_suffix(1);
            piece = TrimBlanks(piece);
            if (piece.empty() ? !first : piece.back() != u',')
                return false; // "hex:\" continues too, a line of "\" alone does not
            hex.Add(piece);
            piece = UnitView();
            bool more = false;
            while ((more = reader.Next(next))) {
                piece = BeforeComment(next);
                if (!piece.empty())
                    break; // blank and comment lines are passed over
            }
            if (!more)
                break; // the file ends inside the value: it ends there
        }
        hex.Add(piece);
        std::string bytes;
        if (!hex.Finish(bytes))
            return false;
        if (type != kRegSz && type != kRegExpandSz && type != kRegMultiSz) {
            data = std::move(bytes);
            return true;
        }
        // RegQueryValueExA gives texts in the narrow code page. Texts of a
        // Unicode file are UTF-16LE bytes (an odd last byte left out); those
        // of a REGEDIT4 file are ANSI bytes: UTF-8 when they are valid
        // UTF-8, else code page 932, whatever the rest of the file is.
        Units units;
        if (format != Format::Regedit4)
            codepage::AppendUtf16Le(bytes, units);
        else if (codepage::IsValidUtf8(bytes))
            DecodeUtf8(bytes, units);
        else
            codepage::AppendUtf16Le(codepage::Convert(bytes, codepage::kShiftJis, codepage::kUtf16Le), units);
        // regedit ends a text that lacks its terminator with one; Wine's
        // own files hold the values as they were set.
        if (format != Format::Wine && !units.empty() && units.back() != 0)
            units.push_back(0);
        data = narrow(units);
        return true;
    }

    LineReader& reader;
    Format format;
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

// The format named by the first line, and the encoding of the lines, from
// the first bytes of a file (`whole` when they are all of it). Without a byte
// order mark the header is ASCII in either encoding; the caller decides the
// encoding of a REGEDIT4 file then (its ANSI texts may be Shift-JIS). Wine
// files and a version 5.00 file saved without its mark are UTF-8.
bool Identify(std::string_view first, bool whole, Format& format, Encoding& encoding, std::size_t& start) {
    start = 0;
    if (!ByteOrderMark(first, encoding, start))
        encoding = Encoding::Utf8;
    // Only the first bytes are looked at: a header line runs to a few dozen
    // characters, and a file that is none (megabytes without a line end, or
    // of zeros) is refused without decoding it.
    MemorySource window(first.substr(start, kHeaderWindow));
    RawLines windowLines(window, encoding == Encoding::Utf16Le);
    LineReader reader(windowLines, encoding);
    Units header;
    Units second;
    reader.Next(header);
    const bool lineEnds = reader.Next(second) || (whole && first.size() - start <= kHeaderWindow);
    return lineEnds && HeaderFormat(header, format);
}

} // namespace

bool ParseRegistry(RegistrySource& source, RegistryTree& tree, unsigned codePage) {
    tree = RegistryTree(codePage);
    Format format = Format::Regedit4;
    Encoding encoding = Encoding::Utf8;
    std::size_t start = 0;
    {
        RawLines first(source, false);
        const std::string_view bytes = first.Peek(kHeaderWindow + 4);
        if (first.Failed() || !Identify(bytes, first.AtEnd(), format, encoding, start))
            return false;
        if (start == 0 && format == Format::Regedit4) {
            // A REGEDIT4 file holds ANSI texts: Shift-JIS (code page 932, the
            // Windows this program serves) unless the whole file is valid
            // UTF-8 (plain ASCII, or a file written by hand on Linux). No
            // UTF-8 character holds a line end, so the lines are checked one
            // by one.
            std::string_view raw;
            while (encoding == Encoding::Utf8 && first.Next(raw))
                if (!codepage::IsValidUtf8(raw))
                    encoding = Encoding::ShiftJis;
        }
        if (first.Failed() || !source.Rewind())
            return false;
    }
    RawLines lines(source, encoding == Encoding::Utf16Le);
    lines.Peek(start);
    lines.Skip(start); // the byte order mark
    LineReader reader(lines, encoding);
    Units header;
    reader.Next(header);
    Parser(reader, format, tree).Run();
    if (lines.Failed()) {
        tree = RegistryTree(codePage);
        return false;
    }
    tree.SortSubkeys();
    return true;
}

bool ParseRegistryText(std::string_view bytes, RegistryTree& tree, unsigned codePage) {
    MemorySource memory(bytes);
    return ParseRegistry(memory, tree, codePage);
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
    if (tree.SameName(parts[0], "SOFTWARE") &&
        (parts.size() < 2 || !tree.SameName(parts[1], "Wow6432Node"))) {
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
