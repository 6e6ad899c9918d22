#include "platform/ErrorText.h"

#include <cerrno>
#include <cstring>

namespace platform {

std::string LastErrorText() {
    // Nothing of a file's own I/O gives EBADMSG (a STREAMS error).
    if (errno == EBADMSG)
        return "the source's bytes are not the ones that were checked (it was changed, or is not among the "
               "checked files)";
    return std::strerror(errno);
}

void SetSourceNotCheckedError() {
    errno = EBADMSG;
}

} // namespace platform
