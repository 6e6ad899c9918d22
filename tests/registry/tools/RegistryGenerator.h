// Registry files from a seed for the differential test: regedit exports of
// keys below HKLM\SOFTWARE\Wow6432Node\QuarnelDiff (the 32-bit view, as a
// 64-bit regedit imports and exports it), with the constructs where readers
// part ways mixed in: deletions, names that differ in case beyond ASCII,
// line ends, hex continuations with blank and comment lines, comments and
// text after values, Wine's str(n), texts without their terminator,
// Shift-JIS hex(2) bytes in REGEDIT4, long names and values; header
// variants and byte order marks, NUL bytes, escapes, broken key lines, keys
// outside Wow6432Node (the 64-bit view, other roots), value names at the
// 16,383-unit limit, keys at the 512-level limit, and Shift-JIS bytes that
// make no character.
//
// Left out, because regedit under Wine departs from Windows there (the
// recorded cases in tests/data/registry-diff hold them with Windows'
// answer): hex(1), hex(2) and hex(7) of fewer than four bytes in a UTF-16
// file (Wine's regedit crashes), key names over 255 characters and keys more
// than 512 levels deep (Wine takes them). Also left out: REGEDIT4 texts that
// are valid UTF-8 beyond ASCII (read as UTF-8 here, in the ANSI code page by
// regedit: the file tells nothing of which is meant).
//
// Written only when asked for (`undecided`), because Windows' answer is not
// known and Wine's differs from the product's (tests/data/registry-diff/
// README.md): escapes other than \\ and \" (\n, \r, \0, \t, \q, \x41), a
// UTF-8 byte order mark or FF FE twice, a REGEDIT4 header in a UTF-16 file,
// and values after a line regedit cannot read as a key line (no ']', a root
// it does not know).
#pragma once

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/CodePage.h"

namespace registrydiff {

struct GeneratedFile {
    std::string bytes;
    std::set<std::string> constructs; // what the file holds, for the report
};

namespace generator {

const char16_t* const kAsciiNames[] = {
    u"Alpha", u"beta", u"Gamma Key", u"mid", u"zeta",
    u"_x",    u"A_B",  u"AB",        u"x.y", u"{12345678-ABCD-4321-9876-0123456789AB}",
    u"Dword", u"ALPHA"};
// Representable in code page 932: fit for REGEDIT4 files too.
const char16_t* const kJapaneseNames[] = {u"ソフト", u"表示", u"能力",   u"ａｂｃ", u"ＡＢＣ", u"дом", u"ДОМ",
                                          u"αβγ",    u"ΑΒΓ",  u"ソ表能", u"ｿﾌﾄ",    u"Ⅰ",      u"ⅰ"};
// Only in UTF-16 files.
const char16_t* const kUnicodeNames[] = {u"Éclair", u"éclair", u"ÄÖÜ", u"äöü", u"ǅ", u"ǆ", u"Ǆ",
                                         u"ß",      u"ẞ",      u"ıd",  u"ID",  u"µ", u"Μ", u"ς",
                                         u"Σ",      u"σ",      u"ſ",   u"S",   u"Ω", u"ω"};

// Stands in the text of a REGEDIT4 file for a Shift-JIS lead byte with a
// trail byte that makes no character; Encode puts the bytes in.
constexpr char16_t kBadPair = u'\x01';
const char* const kBadPairs[] = {"\x81\x7f", "\x85\x40", "\xeb\x40", "\x81\x20", "\x81\xfd"};

class Writer {
public:
    Writer(unsigned seed, unsigned index, bool undecided)
        : random(seed * 100003u + index), undecided(undecided) {}

    GeneratedFile Make() {
        unicode = Chance(50);
        const int lineEnds = Pick(10); // mostly CR LF
        eol = lineEnds < 7 ? u"\r\n" : lineEnds < 9 ? u"\n" : u"\r";
        if (eol == u"\n")
            Note("LF line ends");
        if (eol == u"\r")
            Note("CR line ends");
        Note(unicode ? "version 5.00, UTF-16" : "REGEDIT4");
        Header();
        Line(u"");
        // The first key is a plain one, so that the file has a Wow6432Node
        // key and describes a 64-bit machine, as the prefix is.
        Line(u"[" + Root() + Name() + u"]");
        Value();
        const int keys = 1 + Pick(5);
        for (int k = 0; k < keys; ++k) {
            const int kind = Pick(100);
            if (kind < 6)
                OutsideKey();
            else if (kind < 9)
                DeepKey();
            else
                Key();
        }
        if (Chance(10)) {
            // a value continued to the very end of the file
            Note("hex ,\\ at the end of the file");
            Line(u"[" + Root() + u"End]");
            text += eol + u"\"end\"=hex:01,02,\\";
        } else {
            Line(u"");
        }
        if (Chance(20))
            InsertNul();
        GeneratedFile file;
        file.constructs = notes;
        file.bytes = Encode();
        return file;
    }

private:
    bool Chance(int percent) { return Pick(100) < percent; }
    int Pick(int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); }
    void Note(const std::string& what) { notes.insert(what); }
    void Line(const std::u16string& line) { text += eol + line; }

    static std::u16string Root() { return u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\QuarnelDiff\\"; }

    // The first line: mostly as regedit writes it.
    void Header() {
        std::u16string header = unicode ? u"Windows Registry Editor Version 5.00" : u"REGEDIT4";
        const int kind = Pick(100);
        if (kind < 4) {
            Note("header after blanks");
            header = (Chance(50) ? u"  " : u"\t") + header;
        } else if (kind < 7) {
            Note("header with text after it");
            const char16_t* tails[] = {u" ", u"\t", u";c", u"x", u" REGEDIT4"};
            header += tails[Pick(std::size(tails))];
        } else if (kind < 9) {
            Note("header in other letters");
            header = unicode      ? u"windows registry editor version 5.00"
                     : Chance(50) ? u"regedit4"
                                  : u"REGEDIT 4";
        } else if (kind < 11) {
            Note("blank line before the header");
            header = eol + header;
        } else if (kind < 13 && unicode && undecided) {
            // (The version 5.00 header on ANSI text is not compared: the
            // product reads such a file as UTF-8, regedit as ANSI.)
            Note("REGEDIT4 header in UTF-16");
            header = u"REGEDIT4";
        } else if (kind < 16) {
            // 1: FF FE twice (UTF-16) or before ANSI text; 2: FE FF; 3: UTF-8's,
            // the text in UTF-8. FF FE twice and UTF-8's are undecided.
            mark = undecided ? 1 + Pick(3) : unicode ? 2 : 1 + Pick(2);
            const char* notes[] = {unicode ? "byte order mark twice"
                                           : "UTF-16 byte order mark before ANSI text",
                                   "UTF-16BE byte order mark", "UTF-8 byte order mark"};
            Note(notes[mark - 1]);
        }
        text = header;
    }

    // A key that the 32-bit view below QuarnelDiff does not see: the 64-bit
    // view of SOFTWARE, another root.
    void OutsideKey() {
        Note("key outside Wow6432Node");
        const char16_t* roots[] = {u"HKEY_LOCAL_MACHINE\\SOFTWARE\\QuarnelDiff\\",
                                   u"HKEY_CURRENT_USER\\Software\\QuarnelDiff\\",
                                   u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\QuarnelDiffOther\\"};
        Line(u"");
        Line(u"[" + std::u16string(roots[Pick(std::size(roots))]) + Path() + u"]");
        for (int v = 0, n = Pick(3); v < n; ++v)
            Value();
        if (Chance(30))
            Line(u"[-" + std::u16string(roots[0]) + Name() + u"]");
    }

    // A key at or near the 512 levels that Windows allows below the root key
    // (QuarnelDiff is level 3).
    void DeepKey() {
        Note("key 500 to 512 levels deep");
        std::u16string path = Root();
        for (int level = 0, levels = 497 + Pick(13); level < levels; ++level)
            path += Chance(90) ? u"d\\" : Name() + u"\\";
        Line(u"");
        Line(u"[" + path.substr(0, path.size() - 1) + u"]");
        Value();
    }

    // A NUL somewhere after the header: regedit reads nothing after it. In
    // files of up to 4,096 characters only: Wine's regedit reads a file in
    // pieces of that many, and a NUL ends only the piece it is in.
    void InsertNul() {
        const std::size_t first = text.find(eol);
        if (first == std::u16string::npos || text.size() * (unicode ? 1 : 2) > 4000)
            return;
        std::size_t at = first + static_cast<std::size_t>(Pick(static_cast<int>(text.size() - first))) + 1;
        if (at > 0 && text[at - 1] == kBadPair)
            --at; // not between the marker and its number
        // Not where it would cut a hex(n) text of a UTF-16 file short of
        // four bytes (where Wine's regedit crashes).
        const std::size_t start = text.rfind(eol, at - 1);
        const std::size_t end = std::min(text.find(eol, at), text.size());
        if (unicode &&
            std::u16string_view(text).substr(start, end - start).find(u"=hex(") != std::u16string_view::npos)
            return;
        Note("NUL byte");
        text.insert(at, 1, u'\0');
    }

    std::u16string Name() {
        if (Chance(3)) {
            // Bytes regedit reads as U+0080 and private-use characters, or
            // a lead byte that makes no character (REGEDIT4 only).
            Note("Shift-JIS bytes that make no character");
            const char16_t* odd[] = {u"\x80", u"\xF8F0", u"\xF8F1", u"\xF8F2", u"\xF8F3"};
            std::u16string name = u"odd";
            if (!unicode && Chance(50))
                name +=
                    std::u16string(1, kBadPair) + static_cast<char16_t>(u'0' + Pick(std::size(kBadPairs)));
            else
                name += odd[Pick(std::size(odd))];
            return name + u"x";
        }
        const int kind = Pick(10);
        if (kind < 6)
            return kAsciiNames[Pick(std::size(kAsciiNames))];
        if (kind < 8 || !unicode) {
            if (kind >= 6)
                Note("names beyond ASCII");
            return kJapaneseNames[Pick(std::size(kJapaneseNames))];
        }
        Note("names beyond ASCII, Unicode only");
        return kUnicodeNames[Pick(std::size(kUnicodeNames))];
    }

    std::u16string Path() {
        std::u16string path = Name();
        if (Chance(40))
            path += u"\\" + Name();
        if (Chance(5)) {
            Note("long key name");
            path += u"\\" + std::u16string(250 + Pick(6), u'k');
        }
        return path;
    }

    std::u16string Hex(const std::string& bytes, std::size_t column) {
        // As regedit wraps them: ",\" after about 76 columns, then two blanks.
        static const char digits[] = "0123456789abcdef";
        std::u16string out;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const unsigned char b = static_cast<unsigned char>(bytes[i]);
            out += digits[b >> 4];
            out += digits[b & 15];
            column += 3;
            if (i + 1 < bytes.size()) {
                out += u',';
                if (column > 76) {
                    out += u"\\" + eol;
                    if (Chance(4)) {
                        Note("blank line inside hex");
                        out += eol;
                    }
                    if (Chance(4)) {
                        Note("comment line inside hex");
                        out += u"  ; note" + eol;
                    }
                    out += u"  ";
                    column = 2;
                }
            }
        }
        return out;
    }

    // The bytes of a text as a hex(n) value holds them.
    std::string TextBytes(const std::u16string& value, bool terminator) {
        std::u16string units = value;
        if (terminator)
            units += u'\0';
        std::string bytes;
        if (unicode) {
            for (char16_t u : units) {
                bytes += static_cast<char>(u & 0xFF);
                bytes += static_cast<char>(u >> 8);
            }
            return bytes;
        }
        return Ansi(units);
    }

    static std::string Ansi(const std::u16string& units) {
        std::string utf16;
        for (char16_t u : units) {
            utf16 += static_cast<char>(u & 0xFF);
            utf16 += static_cast<char>(u >> 8);
        }
        return platform::codepage::Convert(utf16, platform::codepage::kUtf16Le, platform::codepage::kShiftJis,
                                           platform::codepage::Unconvertible::AsWindows);
    }

    std::u16string Quoted(const std::u16string& value) {
        std::u16string out = u"\"";
        for (char16_t c : value) {
            if (c == u'\\' || c == u'"')
                out += u'\\';
            out += c;
        }
        return out + u"\"";
    }

    std::u16string TextValue() {
        const int kind = Pick(8);
        if (kind == 0) {
            Note("text around 1,024 bytes");
            return std::u16string(1020 + Pick(8), u'v');
        }
        if (kind == 1)
            return u"C:\\Program Files\\ソフト\\表示";
        if (kind == 2)
            return u"say \"hi\"";
        if (kind == 3)
            return u"";
        return Name();
    }

    // A value name at Windows' limit of 16,383 UTF-16 units or just below
    // it; "\\\\" in the file counts as one. (Names over the limit are in the
    // recorded cases: in a file of some size Wine's regedit now and then
    // keeps such a name cut short.)
    std::u16string LongValueName() {
        Note("value name of 16,380 to 16,383 units");
        const std::size_t units = 16380 + static_cast<std::size_t>(Pick(4));
        const char16_t fill = Chance(50) ? u'n' : u'\x30BD'; // ソ: 83 5C in Shift-JIS
        std::u16string name(units, fill);
        if (Chance(30))
            name.back() = u'\\';
        return Quoted(name);
    }

    // A quoted name or text with escapes: regedit knows only \\ and \".
    std::u16string Escaped() {
        if (undecided && Chance(50)) {
            Note("escapes other than \\\\ and \\\"");
            const char16_t* escapes[] = {u"\\n", u"\\r", u"\\0", u"\\t", u"\\q", u"\\x41", u"\\'"};
            return u"\"a" + std::u16string(escapes[Pick(std::size(escapes))]) + u"b\"";
        }
        Note("escapes \\\\ and \\\" in odd places");
        const char16_t* forms[] = {u"\"ab\\\\\"",   u"\"\\\\\\\"\"",    u"\"a\\\"",       u"\"\\\"\"",
                                   u"\"\\\\\\\\\"", u"\"x\\\\y\\\"z\"", u"\"a\\\\\\\\b\""};
        return forms[Pick(std::size(forms))];
    }

    void Value() {
        std::u16string name = Chance(15) ? u"@" : Quoted(Chance(70) ? Name() : u"v\\" + Name());
        if (Chance(3)) {
            // With a value on one line: Wine's regedit cuts a long name when
            // the value's hex bytes continue on the next line.
            Line(LongValueName() + (Chance(50) ? u"=" + Quoted(TextValue()) : u"=dword:00000002"));
            return;
        }
        if (Chance(4))
            name = Escaped();
        if (Chance(4)) {
            Line(name + u"=" + Escaped());
            return;
        }
        const std::u16string left = name + u"=";
        const int kind = Pick(30);
        switch (kind) {
        case 0:
            Note("value deleted");
            Line(name + (Chance(50) ? u"=-" : u" = - ;gone"));
            return;
        case 1:
            Note("comment after a value");
            Line(left + u"dword:00000004 ;c");
            return;
        case 2:
            Note("comment after a value");
            Line(left + u"hex(2):41,00  ;c");
            return;
        case 3:
            Note("text after a closing quote");
            Line(left + (Chance(50) ? u"\"A\"#c" : u"\"X\" junk"));
            return;
        case 4:
            Note("str(n)");
            Line(left + u"str(" + (Chance(50) ? u"1" : u"2") + u"):\"abc\"");
            return;
        case 5: {
            Note("text without its terminator");
            const char16_t* types[] = {u"1", u"2", u"7"};
            const std::u16string type = types[Pick(3)];
            Line(left + u"hex(" + type + u"):" + Hex(TextBytes(u"AB" + Name(), false), 12));
            return;
        }
        case 6:
            Note("hex continued without its comma");
            Line(left + u"hex:01,02\\");
            return;
        case 7:
            Note("hex digit split over lines");
            Line(left + u"hex:01,0\\");
            Line(u"  2,03");
            return;
        case 8:
            Note("type word in capitals");
            Line(left + (Chance(50) ? u"DWORD:00000001" : u"HEX:01"));
            return;
        case 9:
            Note("blank before a comma");
            Line(left + u"hex:01 ,02");
            return;
        case 10:
            Note("unknown line");
            Line(u"rubbish " + Name());
            return;
        case 11:
            Note("duplicate value");
            Line(left + Quoted(u"first"));
            Line(name + u"=" + Quoted(u"second"));
            return;
        case 12:
            if (!unicode)
                Note("Shift-JIS hex(2) in REGEDIT4");
            Line(left + u"hex(2):" + Hex(TextBytes(u"%ProgramFiles%\\ソフト\\表示", true), 12));
            return;
        case 13:
        case 14:
            Line(left + u"dword:" + std::u16string(u"0001e240"));
            return;
        case 15:
        case 16: {
            std::string blob;
            for (int i = 0, n = Pick(90); i < n; ++i)
                blob += static_cast<char>(Pick(256));
            Line(left + u"hex:" + Hex(blob, left.size() + 4));
            return;
        }
        case 17: {
            int type = Pick(12);
            if (type == 1 || type == 2 || type == 7)
                type = 3; // texts are written below, not as random bytes
            std::string blob;
            for (int i = 0, n = 4 + Pick(20); i < n; ++i)
                blob += static_cast<char>(Pick(256));
            static const char digits[] = "0123456789abcdef";
            Line(left + u"hex(" + std::u16string(1, digits[type]) + u"):" + Hex(blob, left.size() + 7));
            return;
        }
        case 18:
        case 19: {
            const char16_t* types[] = {u"2", u"7", u"1"};
            const std::u16string type = types[Pick(3)];
            std::u16string value = u"%SystemRoot%\\" + Name();
            if (type == u"7")
                value += std::u16string(1, u'\0') + Name() + u'\0';
            Line(left + u"hex(" + type + u"):" + Hex(TextBytes(value, true), left.size() + 7));
            return;
        }
        default:
            Line(left + Quoted(TextValue()));
            return;
        }
    }

    // A key line regedit reads otherwise than it looks, and the values
    // after it.
    void BrokenKey() {
        const std::u16string path = Path();
        const std::u16string inside = u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\QuarnelDiff";
        const std::u16string doubled = u"HKEY_LOCAL_MACHINE\\\\SOFTWARE\\Wow6432Node\\QuarnelDiff\\";
        std::u16string line;
        // A line regedit cannot read as a key line at all (no root it
        // knows, no ']'): Wine's regedit sends the values after it to the
        // key before it, the product nowhere, and Windows' answer is not
        // known; unless undecided, no values follow it.
        bool unreadable = false;
        switch (Pick(undecided ? 12 : 11)) {
        case 0:
            Note("key line: doubled backslash after the root");
            line = u"[" + doubled + path + u"]";
            break;
        case 1:
            Note("key line: doubled backslash inside");
            line = u"[" + inside + u"\\\\" + path + u"]";
            break;
        case 2:
            Note("key line: trailing backslash");
            line = u"[" + Root() + path + (Chance(50) ? u"\\]" : u"\\\\]");
            break;
        case 3:
            Note("key line: two ]");
            line = u"[" + Root() + path + (Chance(50) ? u"]]" : u"]x]");
            break;
        case 4:
            Note("key line: blanks inside the brackets");
            unreadable = Chance(50);
            line = unreadable ? u"[ " + Root() + path + u"]" : u"[" + Root() + u" " + path + u" ]";
            break;
        case 5:
            Note("key line: HKLM");
            unreadable = true;
            line = u"[HKLM\\SOFTWARE\\Wow6432Node\\QuarnelDiff\\" + path + u"]";
            break;
        case 6:
            Note("key line: backslash before the root");
            unreadable = true;
            line = u"[\\" + Root() + path + u"]";
            break;
        case 7:
            Note("key line: empty");
            unreadable = true;
            line = Chance(50) ? u"[]" : u"[-]";
            break;
        case 8:
            Note("key line: root spelt in other letters");
            line = u"[hkey_local_machine\\software\\WOW6432NODE\\quarneldiff\\" + path + u"]";
            break;
        case 9:
            Note("key deleted with a doubled backslash after the root");
            Line(u"[" + Root() + path + u"]");
            Value();
            line = u"[-" + doubled + path + u"]";
            break;
        case 10:
            Note("key line: text after ]");
            line = u"[" + Root() + path + u"] ; " + Name();
            break;
        default:
            Note("key line without ]");
            unreadable = true;
            line = u"[" + Root() + path;
            break;
        }
        Line(u"");
        Line(line);
        if (unreadable && !undecided)
            return;
        if (unreadable)
            Note("values after a key line regedit cannot read");
        for (int v = 0, n = 1 + Pick(3); v < n; ++v)
            Value();
    }

    void Key() {
        if (Chance(15)) {
            BrokenKey();
            return;
        }
        const std::u16string path = Path();
        if (Chance(8)) {
            Note("key deleted");
            Line(u"[" + Root() + path + u"]");
            Value();
            Line(u"[-" + Root() + (Chance(50) ? path : path.substr(0, path.find(u'\\'))) + u"]");
            if (Chance(50))
                Line(u"\"after\"=\"deleted\"");
            if (!Chance(50))
                return;
            Note("key made again after its deletion");
        }
        Line(u"");
        Line(u"[" + Root() + path + u"]");
        const int values = Pick(8);
        for (int v = 0; v < values; ++v)
            Value();
    }

    std::string Encode() {
        if (mark == 3) {
            std::string bytes = "\xEF\xBB\xBF";
            for (std::size_t i = 0; i < text.size(); ++i)
                platform::codepage::AppendUtf8(bytes, text[i] == kBadPair ? u'?' : text[i]);
            return bytes;
        }
        if (unicode) {
            // The byte order mark FF FE, one more of them or FE FF instead
            // (both make no header).
            std::string bytes = mark == 1   ? "\xFF\xFE\xFF\xFE"
                                : mark == 2 ? "\xFE\xFF"
                                : mark == 3 ? "\xEF\xBB\xBF"
                                            : "\xFF\xFE";
            for (char16_t u : text) {
                bytes += static_cast<char>(u & 0xFF);
                bytes += static_cast<char>(u >> 8);
            }
            return bytes;
        }
        std::string bytes;
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t marker = std::min(text.find(kBadPair, at), text.size());
            bytes += Ansi(text.substr(at, marker - at));
            if (marker + 1 < text.size()) {
                bytes += kBadPairs[text[marker + 1] - u'0'];
                at = marker + 2;
            } else {
                at = marker + 1;
            }
        }
        // REGEDIT4 after a UTF-16 byte order mark (its text is ANSI all the
        // same).
        if (mark != 0)
            bytes = (mark == 1 ? "\xFF\xFE" : "\xFE\xFF") + bytes;
        // A REGEDIT4 file is read as UTF-8 when it is valid UTF-8: one that
        // holds Shift-JIS beyond ASCII must not happen to be.
        bool ascii = true;
        for (char c : bytes)
            ascii = ascii && static_cast<unsigned char>(c) < 0x80;
        if (!ascii && platform::codepage::IsValidUtf8(bytes))
            bytes += Ansi(eol + u"; ソ");
        return bytes;
    }

    std::mt19937 random;
    bool undecided;
    bool unicode = false;
    int mark = 0; // a byte order mark other than UTF-16LE's alone (see Encode)
    std::u16string eol;
    std::u16string text;
    std::set<std::string> notes;
};

} // namespace generator

// The file of `seed` and `index`; with `undecided`, also the constructs for
// which Windows' answer is not known.
inline GeneratedFile Generate(unsigned seed, unsigned index, bool undecided = false) {
    return generator::Writer(seed, index, undecided).Make();
}

} // namespace registrydiff
