#include "installer/engine/InstallMarker.h"

#include "platform/CompareFiles.h"
#include "platform/ErrorText.h"
#include "platform/Files.h"
#include "platform/Paths.h"

const char* const kMarkerFolder = "Protocol";

namespace {

const char* const kMarkerName = "ProtocolInstaller.txt";

// Opens the Protocol folder of the target `folder` as the copy does, by the
// copy's link rule, so that a link that another user planted (Protocol ->
// elsewhere) never makes the marker's removal or making act elsewhere.
// `protocol.Missing()` tells a folder that is not there.
bool OpenProtocolFolder(const std::string& folder, platform::GuardedFolder& protocol) {
    platform::GuardedFolder target;
    if (!target.OpenPath(folder, platform::LinkRule::FollowTrusted)) {
        // Nothing below a missing target: as if its Protocol folder were missing.
        protocol = std::move(target);
        return false;
    }
    return protocol.OpenChild(target, kMarkerFolder, false);
}

} // namespace

std::string MarkerPath(const std::string& folder) {
    std::string path = folder;
    platform::AddTrailingSeparator(path);
    return path + kMarkerFolder + platform::Separator() + kMarkerName;
}

bool RemoveMarker(const std::string& folder, std::string& why) {
    const std::string marker = MarkerPath(folder);
    platform::GuardedFolder protocol;
    if (!OpenProtocolFolder(folder, protocol)) {
        if (protocol.Missing())
            return true;
        why = protocol.Failure();
    } else if (protocol.RemoveFileIn(kMarkerName)) {
        return true;
    } else {
        why = platform::LastErrorText();
        platform::FolderIdentity identity;
        if (platform::IdentifyFolder(marker, identity))
            why = "a folder stands in its place";
    }
    why = "the old marker " + marker + " cannot be removed: " + why;
    return false;
}

bool MakeMarker(const std::string& folder, std::string& why) {
    platform::GuardedFolder protocol;
    if (!OpenProtocolFolder(folder, protocol)) {
        why = protocol.Failure();
        return false;
    }
    if (protocol.CreateEmptyFileIn(kMarkerName))
        return true;
    why = platform::LastErrorText();
    return false;
}
