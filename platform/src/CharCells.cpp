/*
 * Maps a code point to its width in cells, 0, 1 or 2, by fixed ranges alone.
 */
#include "platform/CharCells.h"

namespace platform {

int CharCells(char32_t code) {
    if (code < 0x20)
        return 0;
    // Both bounds are inclusive: 0xFF60 takes 2 cells, 0xFF61 takes 1.
    const bool wide = (code >= 0x1100 && code <= 0x115F) || (code >= 0x2E80 && code <= 0xA4CF) ||
                      (code >= 0xAC00 && code <= 0xD7A3) || (code >= 0xF900 && code <= 0xFAFF) ||
                      (code >= 0xFE30 && code <= 0xFE4F) || (code >= 0xFF00 && code <= 0xFF60) ||
                      (code >= 0xFFE0 && code <= 0xFFE6) || (code >= 0x20000 && code <= 0x3FFFD);
    return wide ? 2 : 1;
}

} // namespace platform
