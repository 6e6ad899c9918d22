/*
 * Fills a stored text with one argument in a single left-to-right pass, so percent signs inside
 * the argument are never expanded.
 */
#include "platform/Resources.h"

namespace platform {

std::string FormatText(unsigned id, const std::string& argument) {
    const std::string format = LoadText(id);
    std::string out;
    bool replaced = false;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            if (format[i + 1] == '%') {
                out += '%';
                ++i;
                continue;
            }
            // A second %s, an unknown pair or a final lone percent sign is copied as it stands.
            if (format[i + 1] == 's' && !replaced) {
                out += argument;
                replaced = true;
                ++i;
                continue;
            }
        }
        out += format[i];
    }
    return out;
}

} // namespace platform
