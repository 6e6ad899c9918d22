#include "RegistryFile.h"

#include <cerrno>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "CodePage.h"
#include "RegistryLines.h"
#include "RegistryText.h"
#include "platform/Utf8.h"

namespace platform {

namespace {

using namespace registryfile;

enum class Format { Regedit4, Regedit5, Wine };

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

    // Windows refuses a key name longer than this, in UTF-16 units, and a
    // key more levels below the root key than kMaxDepth.
    static constexpr std::size_t kMaxKeyName = 255;
    static constexpr std::size_t kMaxDepth = 512;

    // The key at the path, made with the keys above it when missing. A name
    // over Windows' limit or with a NUL in it, or a key too deep, makes no
    // key (the keys above it stay made), so the values that follow belong
    // nowhere.
    std::size_t AddPath(const std::vector<Units>& components) {
        std::size_t key = RegistryTree::root;
        std::size_t depth = 0;
        for (const Units& component : components) {
            if (component.empty())
                continue;
            // A NUL unit (Wine's "\0" escape) no Win32 call can put in a name.
            if (component.size() > kMaxKeyName || component.find(u'\0') != Units::npos || ++depth > kMaxDepth)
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
        // A second backslash right after the root names no key: regedit
        // refuses "[HKEY_LOCAL_MACHINE\\SOFTWARE]" (and its deletion).
        if (!EqualsNoCase(parts[0], "HKEY_LOCAL_MACHINE") || (parts.size() > 2 && parts[1].empty()))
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

    // Windows refuses a value name longer than this, in UTF-16 units.
    static constexpr std::size_t kMaxValueName = 16383;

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
            if (!ReadQuoted(line, pos, u'"', wineEscapes, quoted) || quoted.size() > kMaxValueName ||
                quoted.find(u'\0') != Units::npos)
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
        else if (IsValidUtf8(bytes))
            DecodeUtf8(bytes, units);
        else
            codepage::AppendUtf16Le(codepage::Convert(bytes, codepage::kShiftJis, codepage::kUtf16Le,
                                                      codepage::Unconvertible::AsWindows),
                                    units);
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

// The first line names the format exactly: blanks may come before it, no
// other text after it ("REGEDIT4 " imports nothing).
bool HeaderFormat(UnitView firstLine, Format& format) {
    UnitView header = firstLine;
    while (!header.empty() && IsBlank(header.front()))
        header.remove_prefix(1);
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

std::ptrdiff_t DescriptorSource::Read(char* to, std::size_t count) {
    ssize_t got;
    do
        got = read(fd, to, count);
    while (got < 0 && errno == EINTR);
    if (got < 0)
        readError = errno;
    return got;
}

bool DescriptorSource::Rewind() {
    return lseek(fd, 0, SEEK_SET) == 0;
}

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
                if (!IsValidUtf8(raw))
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

} // namespace platform
