#include "platform/LibrarySearch.h"

namespace platform {

void RestrictDllSearch() {}

} // namespace platform
