// How many cells of a terminal a character takes: the one width rule of the
// program, for the terminal's dialogs and for the check's report alike.
#pragma once

namespace platform {

// 0 for a C0 control character; 2 for the East Asian Wide and Fullwidth
// characters (Hangul Jamo leads, the CJK blocks, Hangul syllables, the
// fullwidth forms and the ideographs of planes 2 and 3); 1 for all else.
int CharCells(char32_t code);

} // namespace platform
