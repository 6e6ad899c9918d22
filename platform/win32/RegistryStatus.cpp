#include "platform/RegistryStatus.h"

namespace platform {

// The system's own registry: RegistryKey reads it directly.
std::string MachineRegistryProblem() {
    return std::string();
}

} // namespace platform
