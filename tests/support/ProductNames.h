// The installer's names as every test program hands them to the platform
// before it starts (support/environment/ProductNames.cpp).
#pragma once

#include "platform/ProductNames.h"

namespace testsupport {

platform::ProductNames ProgramNames();

} // namespace testsupport
