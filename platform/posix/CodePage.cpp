#include "CodePage.h"

#include "platform/Text.h"

#include <cerrno>
#include <iconv.h>
#include <strings.h>

namespace platform::codepage {

namespace {

const iconv_t kClosed = reinterpret_cast<iconv_t>(-1);

bool IsHighSurrogate(unsigned unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(unsigned unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Bytes of the one source character at the start of `bytes` (at least one,
// at most bytes.size()): what a '?' stands for when iconv refuses it.
std::size_t SourceCharLength(std::string_view bytes, const std::string& from) {
    const char* name = from.c_str();
    if (strcasecmp(name, kUtf16Le) == 0 || strcasecmp(name, kUtf16Be) == 0) {
        if (bytes.size() < 4)
            return bytes.size() < 2 ? bytes.size() : 2;
        const bool little = strcasecmp(name, kUtf16Le) == 0;
        auto unit = [&bytes, little](std::size_t at) {
            unsigned a = static_cast<unsigned char>(bytes[at]);
            unsigned b = static_cast<unsigned char>(bytes[at + 1]);
            return little ? (a | (b << 8)) : ((a << 8) | b);
        };
        return IsHighSurrogate(unit(0)) && IsLowSurrogate(unit(2)) ? 4 : 2;
    }
    if (strcasecmp(name, kUtf8) == 0) {
        std::size_t offset = 0;
        NextUtf8(bytes, offset);
        return offset;
    }
    if (strcasecmp(name, kShiftJis) == 0 || strcasecmp(name, "SHIFT_JIS") == 0 ||
        strcasecmp(name, "SJIS") == 0)
        return IsShiftJisLeadByte(static_cast<unsigned char>(bytes[0])) && bytes.size() >= 2 ? 2 : 1;
    return 1;
}

} // namespace

const char* ActiveEncoding() {
    return ActiveCodePage() == 932 ? kShiftJis : kUtf8;
}

Converter::Converter(const char* from, const char* to) : cd(iconv_open(to, from)), from(from), to(to) {}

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
        out += DefaultChar();
        if (error == EINVAL)
            break;
        const std::size_t skip = SourceCharLength(std::string_view(in, inLeft), from);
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

std::string Convert(std::string_view bytes, const char* from, const char* to) {
    return Converter(from, to)(bytes);
}

void AppendUtf16Le(std::string_view bytes, std::u16string& out) {
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        out.push_back(Utf16LeUnit(bytes, i));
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
