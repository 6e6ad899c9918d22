// The walking frame that every tree walker of the install job, and CountFiles,
// share: one listing of a folder, in the order the system yields it.
#pragma once

#include <string>

#include "platform/Files.h"
#include "platform/Paths.h"

// How a walk's listing of one folder went.
enum class Listing {
    Whole,   // every entry was visited, or visit ended the walk
    Missing, // the folder does not exist: nothing to walk
    Failed,  // it exists but could not be listed, or the listing broke off
             // part way: a walk that copies counts this as a failed copy
};

// Lists `source` and calls visit(entry, sourcePath, destinationPath) for each
// entry but "." and "..", until visit returns false. Both folders get a
// trailing separator first; the paths handed to visit are folder + name,
// without a trailing separator. A walker that has a single folder passes it
// twice and ignores the destination path.
template <typename Visit> Listing ForEachEntry(std::string source, std::string destination, Visit visit) {
    platform::AddTrailingSeparator(source);
    platform::AddTrailingSeparator(destination);
    platform::FolderListing listing;
    if (!listing.Open(source))
        return listing.Failed() ? Listing::Failed : Listing::Missing;
    platform::FolderEntry entry;
    while (listing.Next(entry)) {
        if (entry.name == "." || entry.name == "..")
            continue;
        if (!visit(entry, source + entry.name, destination + entry.name))
            return Listing::Whole;
    }
    return listing.Failed() ? Listing::Failed : Listing::Whole;
}

// Whether the Manual folder `manualFolder` of a target holds the host's
// manual (Manual/device or Manual/ja/device): only then is the package's
// Manual folder installed into it.
bool HasInstalledManual(const std::string& manualFolder);
