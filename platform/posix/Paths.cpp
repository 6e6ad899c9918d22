/*
 * Supplies the POSIX path separator and the length limits derived from PATH_MAX.
 */
#include "platform/Paths.h"

#include <climits>

namespace platform {

char Separator() {
    return '/';
}

std::size_t MaxPathLength() {
    return PATH_MAX - 1;
}

std::size_t SplitPartSize() {
    return MaxPathLength() + 1;
}

} // namespace platform
