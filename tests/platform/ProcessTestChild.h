// The child program of the process and instance tests
// (tests/platform/child/PlatformChild.cpp) and waiting for what it does.
#pragma once

#include <filesystem>
#include <string>

#include "platform/Paths.h"
#include "platform/Process.h"

namespace processtest {

// The child's path as this side's processes take it: the build gives a Linux
// path, which a Windows program under Wine reaches through drive Z:.
inline std::string ChildProgram() {
    std::string path = QUARNEL_PLATFORM_CHILD;
    if (platform::Separator() == '\\' && !path.empty() && path[0] == '/') {
        for (char& c : path)
            if (c == '/')
                c = '\\';
        path = "Z:" + path;
    }
    return path;
}

inline std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// Under Wine a program takes a while to start; these limits only stop a
// broken test from hanging.
constexpr std::uint32_t kPatienceMs = 60000;

// Polls until the child has ended; false when it still runs after the limit.
inline bool WaitForExit(platform::ChildProcess& child, std::uint32_t& code) {
    const std::uint32_t start = platform::TickCount();
    for (;;) {
        const platform::ChildState state = child.Poll(code);
        if (state != platform::ChildState::Running)
            return state == platform::ChildState::Ended;
        if (platform::TickCount() - start > kPatienceMs)
            return false;
        platform::SleepMilliseconds(5);
    }
}

inline bool WaitForFile(const std::string& path) {
    const std::uint32_t start = platform::TickCount();
    while (!std::filesystem::exists(path)) {
        if (platform::TickCount() - start > kPatienceMs)
            return false;
        platform::SleepMilliseconds(5);
    }
    return true;
}

} // namespace processtest
