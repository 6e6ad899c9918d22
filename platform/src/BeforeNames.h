// The thread's step before a copy gives names (KeptFiles.h), for the two
// sides' copies.
#pragma once

namespace platform {

// Runs the step installed by SetBeforeNames; true when there is none.
bool RunBeforeNames();

} // namespace platform
