// The 32-bit view of a registry tree, as the registry service (Registry.cpp)
// opens keys in it.
#pragma once

#include <cstddef>
#include <string>

#include "RegistryTree.h"

namespace platform {

// The key at `path` below HKEY_LOCAL_MACHINE as a 32-bit program sees it, or
// npos. Components are separated by single backslashes; one trailing
// backslash is allowed. The file may describe a 64-bit machine, where the
// 32-bit view of SOFTWARE lives under SOFTWARE\Wow6432Node (a 64-bit regedit
// export of that key, or a 64-bit Wine prefix's system.reg): when the tree has
// a key SOFTWARE\Wow6432Node, a path below SOFTWARE is looked up below
// SOFTWARE\Wow6432Node instead, as on such a machine. Without that key the file
// is taken to describe the 32-bit view itself (a 32-bit regedit, or "reg
// export /reg:32") and paths are looked up as written. A path that names
// Wow6432Node itself is always looked up as written.
std::size_t FindMachineKey32(const RegistryTree& tree, const std::string& path);

} // namespace platform
