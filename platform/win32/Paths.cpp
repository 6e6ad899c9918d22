#include "platform/Paths.h"

namespace platform {

char Separator() {
    return '\\';
}

} // namespace platform
