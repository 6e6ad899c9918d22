// Encodings on the POSIX side: the one place that calls iconv and knows the
// narrow encoding of the active code page (UTF-8 itself: platform/Utf8.h).
//
// Everything that turns bytes of one encoding into another (the settings
// reader, the resources loader, the registry-file reader, the terminal
// renderer) goes through here, so that all of them treat bad input alike,
// the way Windows' WideCharToMultiByte does with its default character: each
// character that the target cannot hold, and each byte sequence that is not
// valid in the source, becomes one '?'. Nothing is dropped silently and a
// conversion never fails as a whole.
//
// A converter made with Unconvertible::AsWindows (the registry-file reader,
// which must read the bytes of a file as Windows' MultiByteToWideChar does)
// reads code page 932 with Windows' characters for the bytes iconv refuses:
// 0x80, 0xA0 and 0xFD to 0xFF are U+0080 and U+F8F0 to U+F8F3 (and those
// characters are written back as the same bytes), and a lead byte whose trail
// byte makes no character (or that ends the text) is one U+30FB with the byte
// after it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/Utf8.h"

namespace platform::codepage {

// iconv names of the encodings the program meets.
constexpr const char* kUtf8 = "UTF-8";
constexpr const char* kUtf16Le = "UTF-16LE";
constexpr const char* kUtf16Be = "UTF-16BE";
constexpr const char* kShiftJis = "CP932"; // Windows' Shift-JIS, with its extensions

// The character put in place of one that cannot be converted (in the
// target's own form: two bytes for UTF-16).
constexpr char kDefaultChar = '?';

// The iconv name of the narrow encoding of the active code page
// (ActiveCodePage in platform/Text.h): kShiftJis under 932, else kUtf8.
const char* ActiveEncoding();

// What a character without a counterpart becomes (see above).
enum class Unconvertible { DefaultChar, AsWindows };

// An iconv descriptor from one encoding to another, closed on destruction.
// Reusable: each call converts a whole text from the initial shift state.
class Converter {
public:
    Converter(const char* from, const char* to, Unconvertible unconvertible = Unconvertible::DefaultChar);
    ~Converter();
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // False when iconv knows one of the two encodings not; every conversion
    // then yields one '?' per input character.
    bool IsOpen() const;

    // `bytes` converted, with the '?' rule above. An incomplete character at
    // the end of `bytes` becomes one '?' too.
    std::string operator()(std::string_view bytes);

private:
    const std::string& DefaultChar();
    // What stands for the source character at the start of `rest`, which
    // iconv could not convert.
    std::string Fallback(std::string_view rest);

    void* cd; // iconv_t
    std::string from;
    std::string to;
    bool fromShiftJis;
    bool toShiftJis;
    std::string defaultChar; // kDefaultChar in the target encoding, once needed
};

// Convert(bytes, from, to) with a converter made for this one call.
std::string Convert(std::string_view bytes, const char* from, const char* to,
                    Unconvertible unconvertible = Unconvertible::DefaultChar);

// UTF-8 and UTF-16 themselves are decoded and encoded in platform/Utf8.h;
// these names stand for those functions here.
using ::platform::AppendUtf16Units;
using ::platform::IsValidUtf8;
using ::platform::NextUtf16;
using ::platform::NextUtf8;
using ::platform::Utf16Unit;

// UTF-16LE bytes, read with platform/Utf8.h's decoder: the unit of the two
// bytes at bytes[at] (`at + 1` below bytes.size()), and all units appended to
// `out` (an odd last byte is left out).
inline char16_t Utf16LeUnit(std::string_view bytes, std::size_t at) {
    return Utf16Unit(bytes, at, false);
}
inline void AppendUtf16Le(std::string_view bytes, std::u16string& out) {
    AppendUtf16Units(bytes, false, out);
}

using ::platform::AppendUtf8;

// A text in the active encoding as UTF-8, and as code points: what the
// terminal shows. Under UTF-8 the bytes are only checked (a broken sequence
// gives U+FFFD per byte); under Shift-JIS they are converted with the '?'
// rule.
std::string ActiveToUtf8(std::string_view text);
std::u32string ActiveToCodePoints(std::string_view text);

} // namespace platform::codepage
