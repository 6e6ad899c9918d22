// UTF-8 and UTF-16: the one decoder and encoder of each for the whole
// program, on both sides (the code-page conversions of the POSIX side, the
// registry-file reader, the run log's JSON, the settings check and the
// resource compiler all use them). Shift-JIS lead bytes: platform/Text.h.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The code point of the UTF-8 sequence at bytes[offset], moving `offset`
// past it. A byte that starts no valid sequence (a stray continuation byte, a
// cut or overlong sequence, a surrogate, a code point past U+10FFFF) gives
// U+FFFD and moves one byte on. `offset` must be below bytes.size().
char32_t NextUtf8(std::string_view bytes, std::size_t& offset);

// The length of the valid UTF-8 sequence at bytes[offset] (1 for ASCII), 0
// when none starts there. `offset` must be below bytes.size().
std::size_t Utf8SequenceLength(std::string_view bytes, std::size_t offset);

// Whether `bytes` is valid UTF-8 throughout (plain ASCII is).
bool IsValidUtf8(std::string_view bytes);

// Appends the UTF-8 form of `code`, and its UTF-16 units (U+FFFD for a
// surrogate or a value past U+10FFFF).
void AppendUtf8(std::string& out, char32_t code);
void AppendUtf16(std::u16string& out, char32_t code);

// The UTF-16 unit of the two bytes at bytes[at], little-endian unless
// `bigEndian`; `at + 1` must be below bytes.size().
char16_t Utf16Unit(std::string_view bytes, std::size_t at, bool bigEndian = false);

// Appends the units of UTF-16 bytes to `out`; an odd last byte is left out.
void AppendUtf16Units(std::string_view bytes, bool bigEndian, std::u16string& out);

// The code point of the UTF-16 character at units[offset], moving `offset`
// past it: a high surrogate followed by a low one is one character, any
// other surrogate U+FFFD. `offset` must be below units.size().
char32_t NextUtf16(std::u16string_view units, std::size_t& offset);

// UTF-16 units as UTF-8, a lone surrogate as U+FFFD.
std::string Utf16ToUtf8(std::u16string_view units);

} // namespace platform
