#include "support/Fixtures.h"

#include <cstdlib>

namespace testsupport {

void SetEnvironment(const std::string& name, const std::optional<std::string>& value) {
    // An empty value removes the variable, as on Windows there is no empty one.
    _putenv_s(name.c_str(), value ? value->c_str() : "");
}

} // namespace testsupport
