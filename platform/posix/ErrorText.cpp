/*
 * Words the current errno; call before anything else changes it.
 */
#include "platform/ErrorText.h"

#include <cerrno>
#include <cstring>

namespace platform {

std::string LastErrorText() {
    return std::strerror(errno);
}

} // namespace platform
