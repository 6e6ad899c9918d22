// The registry file is only ever read: there is no access to narrow.
#include "platform/Registry.h"

namespace platform {

void UseReadOnlyRegistryAccess() {}

} // namespace platform
