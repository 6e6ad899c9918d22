/*
 * Cuts the file name off the running executable's path; a path that cannot be split gives an empty
 * string.
 */
#include "installer/engine/InstallerFolder.h"

#include "platform/Files.h"
#include "platform/Paths.h"

std::string InstallerFolder() {
    platform::PathParts parts;
    if (!platform::SplitPath(platform::ExecutablePath(), parts))
        return std::string();
    std::string folder;
    platform::MakePath(folder, parts.drive, parts.dir, "", "");
    return folder;
}
