// The walking frame that the install job's walk, its preview and CountFiles
// share: one listing of a folder, in the order the system yields it; and the
// modes by which the copy and its preview treat a tree.
#pragma once

#include <string>

#include "platform/Files.h"
#include "platform/Paths.h"

// How the copy (and its preview) treats the files and folders of a tree.
enum class WalkMode {
    Package,    // the package tree by the dialog's rules, with questions
    Approved,   // a Protocol or Manual folder whose overwrite was approved
    Declined,   // one whose overwrite was declined: only its .PAK units
    Everything, // a folder copied whole: the database-file rule only
    Shared,     // the simulator data: no rule, no link followed
};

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
