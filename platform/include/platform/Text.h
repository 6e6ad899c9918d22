// Narrow texts in the active encoding.
//
// Texts are byte strings in the active narrow encoding: the ANSI code page on
// Windows, the locale's encoding on POSIX (UTF-8, or Shift-JIS when code page
// 932 is active). Everything that looks at single characters of a path or a
// name walks them with these functions, so that the trail byte of a Shift-JIS
// character (which may be 0x5C, the value of a backslash) is never taken for a
// character of its own.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// 932 (Shift-JIS) or 65001 (UTF-8). Other values behave as 65001 on POSIX.
unsigned ActiveCodePage();

// Makes `codePage` the active code page for this process, whatever the
// system or locale says; 0 returns to what they say.
void SetActiveCodePage(unsigned codePage);

// True when `c` starts a double-byte character in the active code page.
bool IsLeadByte(unsigned char c);

// True when `c` starts a double-byte character of Shift-JIS (code page 932),
// whatever code page is active: for texts known to be Shift-JIS.
bool IsShiftJisLeadByte(unsigned char c);

// Length in bytes of the character that starts at text[offset] (1 or 2 under
// code page 932; 1 to 4 under UTF-8). A lead byte at the very end counts as
// one byte. Never runs past text.size().
std::size_t CharLength(const std::string& text, std::size_t offset);

// Offset of the last character of `text`, walking from the start;
// std::string::npos for an empty text.
std::size_t LastCharOffset(const std::string& text);

// Case-insensitive comparison that keeps double-byte characters whole
// (_mbsicmp): <0, 0 or >0. Only ASCII letters fold.
int CompareNoCase(const std::string& a, const std::string& b);
inline bool EqualsNoCase(const std::string& a, const std::string& b) {
    return CompareNoCase(a, b) == 0;
}

// Splits `text` at any of the bytes in `delimiters` as strtok does: runs of
// delimiters, and leading or trailing ones, produce no empty token. Tokens are
// not trimmed. At most `maxTokens` tokens are returned (0: no limit).
std::vector<std::string> SplitTokens(const std::string& text, const char* delimiters,
                                     std::size_t maxTokens = 0);

// Reads a decimal number as strtol(text, nullptr, 10) does: leading white
// space skipped, an optional sign, digits up to the first other character;
// no digits give 0; results are clamped to [-2147483648, 2147483647]
// (the 32-bit long of the Windows target).
long ReadDecimal(const std::string& text);

// `text` without the white space at either end, as the C locale's isspace
// knows it (space, tab, line feed, vertical tab, form feed, carriage
// return): what a settings file's lines, names and values are trimmed of.
std::string_view TrimSpaces(std::string_view text);

// `text` with its control characters (C0, DEL, and under UTF-8 the C1
// characters) written as \xHH: a name or path from outside, shown on a
// terminal or in a file someone reads, that cannot drive the terminal.
std::string ShownText(const std::string& text);

} // namespace platform
