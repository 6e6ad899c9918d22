// UTF-8 and UTF-16, decoded and encoded in one place for the whole program.
#include "platform/Utf8.h"

namespace platform {

// Decodes the character at offset, which must be inside bytes, and moves offset past it. A
// malformed sequence gives U+FFFD and moves exactly one byte, while U+FFFD written out moves
// three; the callers below tell the two apart by that.
char32_t NextUtf8(std::string_view bytes, std::size_t& offset) {
    const auto lead = static_cast<unsigned char>(bytes[offset]);
    std::size_t length = 0;
    char32_t code = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        ++offset;
        return lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
        minimum = 0x10000;
    }
    // Length is still 0 for a stray continuation byte, for C0 and C1, and for F5 and above. The
    // second test keeps the loop below from reading past a sequence cut short.
    if (length == 0 || bytes.size() - offset < length) {
        ++offset;
        return 0xFFFD;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(bytes[offset + k]);
        if ((next & 0xC0) != 0x80) {
            ++offset;
            return 0xFFFD;
        }
        // Each continuation byte adds six bits: E3 81 82 goes from 0x3 to 0xC1 to 0x3042.
        code = (code << 6) | (next & 0x3F);
    }
    // Refuses overlong forms (E0 80 80 gives 0, below 0x800), values past the last code point (F4
    // 90 80 80 gives 0x110000) and surrogates (ED A0 80 gives 0xD800).
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        ++offset;
        return 0xFFFD;
    }
    offset += length;
    return code;
}

bool IsValidUtf8(std::string_view bytes) {
    for (std::size_t offset = 0; offset < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[offset]);
        if (lead < 0x80) {
            ++offset;
            continue;
        }
        const std::size_t start = offset;
        // U+FFFD written out in UTF-8 is valid; a refused byte moves one on.
        if (NextUtf8(bytes, offset) == 0xFFFD && offset - start == 1)
            return false;
    }
    return true;
}

// Returns 0 for a malformed sequence, which CharLength turns into a step of one byte.
std::size_t Utf8SequenceLength(std::string_view bytes, std::size_t offset) {
    std::size_t next = offset;
    const char32_t code = NextUtf8(bytes, next);
    // U+FFFD written out is a valid sequence; a refused byte moves one on.
    if (code == 0xFFFD && next - offset == 1)
        return 0;
    return next - offset;
}

void AppendUtf16(std::u16string& out, char32_t code) {
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        code = 0xFFFD;
    if (code >= 0x10000) {
        // For U+1F600 this leaves 0xF600, whose upper ten bits give D83D and lower ten DE00.
        code -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(code));
    }
}

// Both at and at + 1 must be inside bytes.
char16_t Utf16Unit(std::string_view bytes, std::size_t at, bool bigEndian) {
    const auto first = static_cast<unsigned char>(bytes[at]);
    const auto second = static_cast<unsigned char>(bytes[at + 1]);
    return static_cast<char16_t>(bigEndian ? (first << 8 | second) : (second << 8 | first));
}

// An odd last byte is dropped. Surrogates are not checked here; NextUtf16 deals with unpaired
// ones.
void AppendUtf16Units(std::string_view bytes, bool bigEndian, std::u16string& out) {
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        out.push_back(Utf16Unit(bytes, i, bigEndian));
}

// The offset must be inside units. An unpaired surrogate gives U+FFFD and moves one unit, so the
// unit after it is still read on its own.
char32_t NextUtf16(std::u16string_view units, std::size_t& offset) {
    const char32_t unit = units[offset++];
    if (unit < 0xD800 || unit > 0xDFFF)
        return unit;
    if (unit <= 0xDBFF && offset < units.size() && units[offset] >= 0xDC00 && units[offset] <= 0xDFFF)
        return 0x10000 + ((unit - 0xD800) << 10) + (units[offset++] - 0xDC00);
    return 0xFFFD;
}

std::string Utf16ToUtf8(std::u16string_view units) {
    std::string out;
    // A lower bound: a single unit gives at least one byte and a surrogate pair gives four.
    out.reserve(units.size());
    for (std::size_t offset = 0; offset < units.size();)
        AppendUtf8(out, NextUtf16(units, offset));
    return out;
}

void AppendUtf8(std::string& out, char32_t code) {
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        code = 0xFFFD;
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        // U+20AC becomes E2 82 AC: the top four bits go in the lead byte, then six in each byte
        // after it.
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

} // namespace platform
