// Facts about the running process that a record of its run names.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

std::uint32_t CurrentProcessId();

// The working folder, or an empty text when it cannot be read.
std::string WorkingFolder();

// `path` made absolute against the working folder, as the system would
// resolve it, without looking at the file system (links are not resolved,
// nothing need exist). Empty when it cannot be made.
std::string AbsolutePath(const std::string& path);

} // namespace platform
