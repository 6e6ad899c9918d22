// What every fuzz target does when an input breaks the contract it checks:
// say which, and abort, so that libFuzzer keeps the input as a finding.
#pragma once

#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void Fail(const char* what) {
    std::fprintf(stderr, "contract broken: %s\n", what);
    std::abort();
}
