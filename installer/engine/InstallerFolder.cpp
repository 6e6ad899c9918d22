#include "installer/engine/InstallerFolder.h"

#include "platform/Files.h"
#include "platform/Paths.h"

namespace {
std::string& Override() {
    static std::string folder;
    return folder;
}
} // namespace

std::string InstallerFolder() {
    if (!Override().empty())
        return Override();
    platform::PathParts parts;
    if (!platform::SplitPath(platform::ExecutablePath(), parts))
        return std::string();
    std::string folder;
    platform::MakePath(folder, parts.drive, parts.dir, "", "");
    return folder;
}

void OverrideInstallerFolder(const std::string& folder) {
    Override() = folder;
}
