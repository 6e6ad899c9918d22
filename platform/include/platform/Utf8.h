// UTF-8: the one decoder and encoder of the program, on both sides (the
// code-page conversions of the POSIX side, the registry-file reader, the
// run log's JSON and the settings check all use it).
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

} // namespace platform
