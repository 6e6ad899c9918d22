/*
 * Holds one process-wide set of product names, default-built until replaced, which CopyTempPrefix
 * reads afresh at each call.
 */
#include "platform/ProductNames.h"

#include <cstdlib>

namespace platform {

namespace {

ProductNames& Names() {
    static ProductNames names;
    return names;
}

} // namespace

void UseProductNames(const ProductNames& names) {
    Names() = names;
}

const ProductNames& ProductNamesInUse() {
    return Names();
}

std::string CopyTempPrefix() {
    return "." + Names().name + "-copy-";
}

// Null stands both for an empty variable name and for a variable that is not set.
const char* VariableValue(const std::string& variable) {
    return variable.empty() ? nullptr : std::getenv(variable.c_str());
}

} // namespace platform
