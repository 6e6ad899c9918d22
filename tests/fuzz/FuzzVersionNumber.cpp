// VersionNumber over any text, checked against the C library: the dots
// removed, the rest read by strtol in base 10, clamped to the 32-bit long of
// the Windows target and taken as an unsigned 32-bit number. The reading
// stops at the first byte that is not part of a number, a NUL included.
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "installer/package/VersionNumber.h"

namespace {

std::uint32_t Expected(const std::string& text) {
    std::string joined;
    for (char c : text) {
        if (c == '\0')
            break;
        if (c != '.')
            joined += c;
    }
    long long value = std::strtoll(joined.c_str(), nullptr, 10);
    if (value > INT32_MAX)
        value = INT32_MAX;
    if (value < INT32_MIN)
        value = INT32_MIN;
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(value));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::uint32_t got = VersionNumber(text);
    const std::uint32_t want = Expected(text);
    if (got != want) {
        std::fprintf(stderr, "VersionNumber gave %u, strtol reads %u\n", got, want);
        std::abort();
    }
    return 0;
}
