// Texts of the active code page as a terminal shows them. POSIX only: the
// terminal side of the window layer is their user, hence this header's place
// outside the portable include folder.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// `utf8` in the active narrow encoding (Text.h): unchanged under UTF-8;
// converted under Shift-JIS, '?' for a character it cannot hold.
std::string Utf8ToActive(std::string_view utf8);

// A text in the active encoding as code points. Under UTF-8 a broken
// sequence gives U+FFFD per byte; under Shift-JIS a byte pair that is no
// character gives '?'.
std::u32string ActiveToCodePoints(std::string_view text);

} // namespace platform
