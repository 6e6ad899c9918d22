// Small operations that the whole install engine uses.
#pragma once

#include <cstdint>
#include <string>

// Appends the native separator unless the last character (walked in the
// active code page, so a Shift-JIS trail byte 0x5C does not count) is already
// `\` or `/`. An empty path becomes a lone separator.
void AddTrailingSeparator(std::string& path);

// Drains the thread's message queue without waiting.
void PumpMessages();

// The number of files below `folder`, at every depth; no name is treated
// specially. 0 when the folder cannot be listed.
std::int32_t CountFiles(const std::string& folder);
