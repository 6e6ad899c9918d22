#include "CodePage.h"

#include "platform/Text.h"

#include <cerrno>
#include <iconv.h>
#include <strings.h>

namespace platform::codepage {

namespace {

const iconv_t kClosed = reinterpret_cast<iconv_t>(-1);

bool IsShiftJisName(const std::string& name) {
    return strcasecmp(name.c_str(), kShiftJis) == 0 || strcasecmp(name.c_str(), "SHIFT_JIS") == 0 ||
           strcasecmp(name.c_str(), "SJIS") == 0;
}

// Bytes of the one source character at the start of `bytes` (at least one,
// at most bytes.size()): what a '?' stands for when iconv refuses it.
std::size_t SourceCharLength(std::string_view bytes, const std::string& from) {
    const char* name = from.c_str();
    if (strcasecmp(name, kUtf16Le) == 0 || strcasecmp(name, kUtf16Be) == 0) {
        if (bytes.size() < 2)
            return bytes.size();
        std::u16string units;
        AppendUtf16Units(bytes.substr(0, 4), strcasecmp(name, kUtf16Be) == 0, units);
        std::size_t offset = 0;
        NextUtf16(units, offset);
        return offset * 2;
    }
    if (strcasecmp(name, kUtf8) == 0) {
        std::size_t offset = 0;
        NextUtf8(bytes, offset);
        return offset;
    }
    if (IsShiftJisName(from))
        return IsShiftJisLeadByte(static_cast<unsigned char>(bytes[0])) && bytes.size() >= 2 ? 2 : 1;
    return 1;
}

// Code page 932 as Windows reads it where iconv finds no character: the
// single bytes 0x80, 0xA0 and 0xFD to 0xFF stand for U+0080 and private-use
// characters (and are written back so), and a lead byte with a trail byte
// that makes no character, or with none, is one U+30FB (KATAKANA MIDDLE DOT).
char16_t ShiftJisFallback(unsigned char first) {
    switch (first) {
    case 0x80:
        return 0x0080;
    case 0xA0:
        return 0xF8F0;
    case 0xFD:
        return 0xF8F1;
    case 0xFE:
        return 0xF8F2;
    case 0xFF:
        return 0xF8F3;
    default:
        return IsShiftJisLeadByte(first) ? 0x30FB : 0;
    }
}

// The one byte that stands for `unit` in code page 932 by the mapping above,
// or 0.
unsigned char ShiftJisSingleByte(char32_t unit) {
    switch (unit) {
    case 0x0080:
        return 0x80;
    case 0xF8F0:
        return 0xA0;
    case 0xF8F1:
        return 0xFD;
    case 0xF8F2:
        return 0xFE;
    case 0xF8F3:
        return 0xFF;
    default:
        return 0;
    }
}

// The code point of the source character at the start of `bytes` when the
// source is UTF-16 or UTF-8; 0 otherwise.
char32_t SourceCodePoint(std::string_view bytes, const std::string& from) {
    if (strcasecmp(from.c_str(), kUtf16Le) == 0 && bytes.size() >= 2)
        return Utf16LeUnit(bytes, 0);
    if (strcasecmp(from.c_str(), kUtf8) == 0 && !bytes.empty()) {
        std::size_t offset = 0;
        return NextUtf8(bytes, offset);
    }
    return 0;
}

} // namespace

const char* ActiveEncoding() {
    return ActiveCodePage() == 932 ? kShiftJis : kUtf8;
}

Converter::Converter(const char* from, const char* to, Unconvertible unconvertible)
    : cd(iconv_open(to, from)), from(from), to(to),
      fromShiftJis(unconvertible == Unconvertible::AsWindows && IsShiftJisName(this->from)),
      toShiftJis(unconvertible == Unconvertible::AsWindows && IsShiftJisName(this->to)) {}

Converter::~Converter() {
    if (IsOpen())
        iconv_close(static_cast<iconv_t>(cd));
}

bool Converter::IsOpen() const {
    return static_cast<iconv_t>(cd) != kClosed;
}

// Made on the first character that needs it: most texts convert whole, and
// this takes a descriptor of its own.
const std::string& Converter::DefaultChar() {
    if (!defaultChar.empty())
        return defaultChar;
    defaultChar.assign(1, kDefaultChar);
    iconv_t ascii = iconv_open(to.c_str(), "ASCII");
    if (ascii == kClosed)
        return defaultChar;
    char question[] = {kDefaultChar};
    char* in = question;
    std::size_t inLeft = 1;
    char encoded[16];
    char* out = encoded;
    std::size_t outLeft = sizeof encoded;
    if (iconv(ascii, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1))
        defaultChar.assign(encoded, sizeof encoded - outLeft);
    iconv_close(ascii);
    return defaultChar;
}

std::string Converter::Fallback(std::string_view rest) {
    if (rest.empty())
        return DefaultChar();
    if (fromShiftJis) {
        const char16_t unit = ShiftJisFallback(static_cast<unsigned char>(rest[0]));
        if (unit != 0) {
            const char utf16[] = {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
            const std::string encoded =
                Convert(std::string_view(utf16, 2), kUtf16Le, to.c_str(), Unconvertible::AsWindows);
            if (encoded != DefaultChar())
                return encoded;
        }
    } else if (toShiftJis) {
        if (const unsigned char byte = ShiftJisSingleByte(SourceCodePoint(rest, from)))
            return std::string(1, static_cast<char>(byte));
    }
    return DefaultChar();
}

std::string Converter::operator()(std::string_view bytes) {
    std::string out;
    if (!IsOpen()) {
        for (std::size_t at = 0; at < bytes.size(); at += SourceCharLength(bytes.substr(at), from))
            out += DefaultChar();
        return out;
    }
    iconv_t handle = static_cast<iconv_t>(cd);
    iconv(handle, nullptr, nullptr, nullptr, nullptr);
    out.reserve(bytes.size() + bytes.size() / 2);
    char chunk[4096];
    // iconv takes a non-const input pointer but never writes through it.
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    while (inLeft > 0) {
        char* outPtr = chunk;
        std::size_t outLeft = sizeof chunk;
        const std::size_t done = iconv(handle, &in, &inLeft, &outPtr, &outLeft);
        const int error = done == static_cast<std::size_t>(-1) ? errno : 0;
        out.append(chunk, sizeof chunk - outLeft);
        if (error == 0 || error == E2BIG)
            continue;
        // EILSEQ: a character the target lacks, or bytes invalid in the
        // source; one '?' for the character, then on with the next one.
        // EINVAL: a character cut off at the end; one '?' for what is left.
        // Code page 932 has its own answers for some of both.
        const std::string_view rest(in, inLeft);
        out += Fallback(rest);
        if (error == EINVAL)
            break;
        const std::size_t skip = SourceCharLength(rest, from);
        in += skip;
        inLeft -= skip;
    }
    // Flush a stateful target back to its initial state.
    char* outPtr = chunk;
    std::size_t outLeft = sizeof chunk;
    if (iconv(handle, nullptr, nullptr, &outPtr, &outLeft) != static_cast<std::size_t>(-1))
        out.append(chunk, sizeof chunk - outLeft);
    return out;
}

std::string Convert(std::string_view bytes, const char* from, const char* to, Unconvertible unconvertible) {
    return Converter(from, to, unconvertible)(bytes);
}

std::string ActiveToUtf8(std::string_view text) {
    if (ActiveCodePage() == 932)
        return Convert(text, kShiftJis, kUtf8);
    std::string out;
    out.reserve(text.size());
    for (std::size_t offset = 0; offset < text.size();)
        AppendUtf8(out, NextUtf8(text, offset));
    return out;
}

std::u32string ActiveToCodePoints(std::string_view text) {
    const std::string utf8 = ActiveCodePage() == 932 ? Convert(text, kShiftJis, kUtf8) : std::string(text);
    std::u32string out;
    out.reserve(utf8.size());
    for (std::size_t offset = 0; offset < utf8.size();)
        out.push_back(NextUtf8(utf8, offset));
    return out;
}

} // namespace platform::codepage
