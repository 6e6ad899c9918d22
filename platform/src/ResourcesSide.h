// What each side does when a program hands over its resources. Internal to
// the platform library.
#pragma once

namespace platform {
namespace side {

// Called by UseResources after the tables are stored.
void ResourcesHandedOver();

} // namespace side
} // namespace platform
