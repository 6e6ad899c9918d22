// Small operations that the whole install engine uses.
#pragma once

#include <cstdint>
#include <string>

// The number of files below `folder`, at every depth; no name is treated
// specially. 0 when the folder cannot be listed.
std::int32_t CountFiles(const std::string& folder);
