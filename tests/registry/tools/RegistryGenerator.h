// Registry files from a seed for the differential test: regedit exports of
// keys below HKLM\SOFTWARE\Wow6432Node\QuarnelDiff (the 32-bit view, as a
// 64-bit regedit imports and exports it), with the constructs where readers
// part ways mixed in: deletions, names that differ in case beyond ASCII,
// line ends, hex continuations with blank and comment lines, comments and
// text after values, Wine's str(n), texts without their terminator,
// Shift-JIS hex(2) bytes in REGEDIT4, long names and values.
//
// Left out, because regedit under Wine departs from Windows there (the
// recorded cases in tests/data/registry-diff hold them with Windows'
// answer): hex(1), hex(2) and hex(7) of fewer than four bytes in a UTF-16
// file (Wine's regedit crashes), key names over 255 characters (Wine takes
// them). Also left out: REGEDIT4 texts that are valid UTF-8 beyond ASCII
// (read as UTF-8 here, in the ANSI code page by regedit: the file tells
// nothing of which is meant), and "\n" in a quoted text.
#pragma once

#include <cstdint>
#include <random>
#include <set>
#include <string>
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

class Writer {
public:
    Writer(unsigned seed, unsigned index) : random(seed * 100003u + index) {}

    GeneratedFile Make() {
        unicode = Chance(50);
        const int lineEnds = Pick(10); // mostly CR LF
        eol = lineEnds < 7 ? u"\r\n" : lineEnds < 9 ? u"\n" : u"\r";
        if (eol == u"\n")
            Note("LF line ends");
        if (eol == u"\r")
            Note("CR line ends");
        Note(unicode ? "version 5.00, UTF-16" : "REGEDIT4");
        text = unicode ? u"Windows Registry Editor Version 5.00" : u"REGEDIT4";
        Line(u"");
        const int keys = 1 + Pick(5);
        for (int k = 0; k < keys; ++k)
            Key();
        if (Chance(10)) {
            // a value continued to the very end of the file
            Note("hex ,\\ at the end of the file");
            Line(u"[" + Root() + u"End]");
            text += eol + u"\"end\"=hex:01,02,\\";
        } else {
            Line(u"");
        }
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

    std::u16string Name() {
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

    void Value() {
        std::u16string name = Chance(15) ? u"@" : Quoted(Chance(70) ? Name() : u"v\\" + Name());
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

    void Key() {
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
        if (unicode) {
            std::string bytes = "\xFF\xFE";
            for (char16_t u : text) {
                bytes += static_cast<char>(u & 0xFF);
                bytes += static_cast<char>(u >> 8);
            }
            return bytes;
        }
        std::string bytes = Ansi(text);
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
    bool unicode = false;
    std::u16string eol;
    std::u16string text;
    std::set<std::string> notes;
};

} // namespace generator

inline GeneratedFile Generate(unsigned seed, unsigned index) {
    return generator::Writer(seed, index).Make();
}

} // namespace registrydiff
