/*
 * Supplies the path separator and the path size limits for Windows.
 */
#include "platform/Paths.h"

namespace platform {

char Separator() {
    return '\\';
}

std::size_t MaxPathLength() {
    return kMaxPath;
}

std::size_t SplitPartSize() {
    return kWindowsPartSize;
}

} // namespace platform
