/*
 * Holds one optional callback per thread, so a step set on one thread never runs for another.
 */
#include "BeforeNames.h"

#include "platform/KeptFiles.h"

#include <utility>

namespace platform {

namespace {

thread_local std::function<bool()> beforeNames;

} // namespace

void SetBeforeNames(std::function<bool()> step) {
    beforeNames = std::move(step);
}

bool RunBeforeNames() {
    return !beforeNames || beforeNames();
}

} // namespace platform
