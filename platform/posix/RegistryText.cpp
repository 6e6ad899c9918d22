/*
 * Recognises and decodes the pieces of a registry-file line. Bytes become UTF-16 units first, the
 * syntax is matched on those units, and decoded texts are then narrowed to the tree's code page.
 * Malformed input is reported through return values, and output may then hold what was decoded so
 * far. HexDigit's -1 ends or rejects a number in the readers that use it.
 */
#include "RegistryText.h"

#include "platform/Utf8.h"

namespace platform::registryfile {

namespace {

char16_t FoldAscii(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
}

} // namespace

bool EqualsNoCase(UnitView a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    // The cast keeps a byte from 0x80 up from turning negative and so matching the wrong unit.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool StartsWith(UnitView text, UnitView prefix) {
    // substr stops at the end of the text, so a text shorter than the prefix just compares
    // unequal.
    return text.substr(0, prefix.size()) == prefix;
}

bool StartsWithNoCase(UnitView text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t';
}

// Carriage returns go too, though IsBlank does not count them; EndsLine and HexBytes accept none,
// so they must be trimmed beforehand.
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

void DecodeUtf8(std::string_view bytes, Units& out) {
    // NextUtf8 moves i forward itself; units are appended to whatever out already holds.
    for (std::size_t i = 0; i < bytes.size();)
        AppendUtf16(out, NextUtf8(bytes, i));
}

std::string NarrowConverter::operator()(UnitView units) {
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
    // The whole text is converted again, so the ASCII start copied above must go.
    out.clear();
    if (shiftJis) {
        std::string bytes;
        bytes.reserve(units.size() * 2);
        // The low byte goes first whatever the host's byte order, as UTF-16LE wants: U+3042
        // becomes 42 30.
        for (char16_t u : units) {
            bytes += static_cast<char>(u & 0xFF);
            bytes += static_cast<char>(u >> 8);
        }
        return toSjis(bytes);
    }
    return Utf16ToUtf8(units); // a lone surrogate becomes U+FFFD
}

bool ReadQuoted(UnitView line, std::size_t& pos, char16_t terminator, bool wineEscapes, Units& out) {
    out.clear();
    while (pos < line.size()) {
        char16_t c = line[pos++];
        if (c == terminator)
            return true;
        // A backslash that is the last unit of the line has nothing to escape and is kept.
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
                // Only the backslash is taken here; the next unit is read in the next round, so a
                // terminator other than a quote still ends the text after a backslash.
                out += c;
            }
            continue;
        }
        ++pos;
        // The single-letter C escapes, each with the unit it stands for.
        static const char16_t kLetters[] = u"abefnrtv";
        static const char16_t kUnits[] = u"\a\b\x1b\f\n\r\t\v";
        // The length 8 leaves out the array's closing null, which a null unit after the backslash
        // would otherwise match.
        if (const char16_t* letter = std::char_traits<char16_t>::find(kLetters, 8, e)) {
            out += kUnits[letter - kLetters];
            continue;
        }
        switch (e) {
        case u'x': {
            std::uint32_t value = 0;
            int digits = 0;
            // Four digits at most, so the value fits one unit and a fifth digit is ordinary text.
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
                // Up to three octal digits, the first already taken: \101 gives 1, then 8, then
                // 65, the letter A.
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

bool ReadHex32(UnitView text, std::uint32_t& value) {
    // Eight digits fill 32 bits exactly, so the sum below cannot overflow.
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

bool EndsLine(UnitView rest) {
    std::size_t at = 0;
    while (at < rest.size() && IsBlank(rest[at]))
        ++at;
    return at == rest.size() || rest[at] == u';';
}

UnitView BeforeComment(UnitView text) {
    // Without a semicolon find gives npos and substr keeps everything. Quotes are not considered,
    // so a quoted semicolon would cut the text too.
    const std::size_t semicolon = text.find(u';');
    return TrimBlanks(text.substr(0, semicolon));
}

bool HexBytes::Finish(std::string& out) {
    // The last byte has no comma to store it; after a trailing comma, or with no input, digits is
    // 0 and nothing is added.
    if (!bad && digits > 0)
        bytes += static_cast<char>(value);
    out = std::move(bytes);
    return !bad;
}

// State carries over between pieces. For "1, 0a" the comma stores 01, the blank is skipped because
// digits is 0, and 0a waits for Finish. Once bad is set it stays set.
void HexBytes::Take(char16_t c) {
    if (bad)
        return;
    const int d = HexDigit(c);
    if (ended) {
        bad = !IsBlank(c); // only blanks after the last byte's digits
    } else if (d >= 0) {
        value = value * 16 + static_cast<std::uint32_t>(d);
        // Checked at each digit, so value never grows far enough to overflow, while leading zeros
        // pass.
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

} // namespace platform::registryfile
