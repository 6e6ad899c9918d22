// Texts of the active code page shown as UTF-8, for records read on other
// machines (the run log).
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Puts the UTF-8 form of one character of the active code page into `utf8`:
// `character` holds the bytes that CharLength (Text.h) gives for it. False,
// and `utf8` unchanged, when the bytes are no character of the code page, or
// when that character does not convert back to the very same bytes (a
// duplicate code of code page 932): the UTF-8 form would then not name them.
bool ActiveCharToUtf8(std::string_view character, std::string& utf8);

} // namespace platform
