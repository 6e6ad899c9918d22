// The walking frame that every tree walker of the install job, and CountFiles,
// share: one listing of a folder, in the order the system yields it.
#pragma once

#include <string>

#include "installer/engine/EngineHelpers.h"
#include "platform/Files.h"

// Lists `source` and calls visit(entry, sourcePath, destinationPath) for each
// entry but "." and "..", until visit returns false. Both folders get a
// trailing separator first; the paths handed to visit are folder + name,
// without a trailing separator. Returns false, visiting nothing, when the
// source cannot be listed (also when it does not exist). A walker that has a
// single folder passes it twice and ignores the destination path.
template <typename Visit> bool ForEachEntry(std::string source, std::string destination, Visit visit) {
    AddTrailingSeparator(source);
    AddTrailingSeparator(destination);
    platform::FolderListing listing;
    if (!listing.Open(source))
        return false;
    platform::FolderEntry entry;
    while (listing.Next(entry)) {
        if (entry.name == "." || entry.name == "..")
            continue;
        if (!visit(entry, source + entry.name, destination + entry.name))
            break;
    }
    return true;
}
