// The texts of registry-file lines: UTF-16 units, the small pieces of
// syntax the three formats share, the decoders of quoted texts and hex
// bytes, and the conversion to the tree's narrow code page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "CodePage.h"

namespace platform::registryfile {

using Units = std::u16string;
using UnitView = std::u16string_view;

bool EqualsNoCase(UnitView a, std::string_view b);

bool StartsWith(UnitView text, UnitView prefix);

bool StartsWithNoCase(UnitView text, std::string_view prefix);

bool IsBlank(char16_t c);

UnitView TrimBlanks(UnitView v);

int HexDigit(char16_t c);

// Lenient UTF-8 decoding: a byte that starts no valid sequence becomes U+FFFD.
void DecodeUtf8(std::string_view bytes, Units& out);

// UTF-16 to the narrow code page, as WideCharToMultiByte does with its
// default character: what the code page cannot hold becomes '?'.
class NarrowConverter {
public:
    explicit NarrowConverter(unsigned codePage)
        : shiftJis(codePage == 932),
          toSjis(codepage::kUtf16Le, codepage::kShiftJis, codepage::Unconvertible::AsWindows) {}

    std::string operator()(UnitView units);

private:
    bool shiftJis;
    codepage::Converter toSjis;
};

// Reads a quoted text that starts after the opening quote at `pos` and ends
// at an unescaped `terminator`. regedit escapes only `\\` and `\"`; Wine
// writes C escapes, \x with up to four hex digits for a UTF-16 unit, and
// octal. False when the terminator is missing.
bool ReadQuoted(UnitView line, std::size_t& pos, char16_t terminator, bool wineEscapes, Units& out);

// A hex number of at most eight digits that makes up all of `text`.
bool ReadHex32(UnitView text, std::uint32_t& value);

// Whether what follows a value is nothing but blanks and perhaps a comment.
bool EndsLine(UnitView rest);

// The part of a line before its comment, without the blanks around it.
UnitView BeforeComment(UnitView text);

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
    bool Finish(std::string& out);

private:
    void Take(char16_t c);

    std::string bytes;
    std::uint32_t value = 0;
    int digits = 0;
    bool ended = false; // blanks followed the last digits
    bool bad = false;
};

} // namespace platform::registryfile
