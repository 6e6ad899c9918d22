#include "installer/engine/PackageTree.h"

#include "installer/engine/FolderWalk.h"
#include "platform/Paths.h"

namespace {

const char* KindText(platform::EntryKind kind) {
    return kind == platform::EntryKind::Link ? "a symbolic link or junction"
                                             : "a FIFO, socket or device, which no package file can be";
}

// `inside` is the folder's path below the tree, empty or ending in a separator.
void Walk(const std::string& folder, const std::string& inside, PackageTreeFacts& facts, bool top) {
    const Listing listing = ForEachEntry(
        folder, folder, [&](const platform::FolderEntry& entry, const std::string& path, const std::string&) {
            const std::string below = inside + entry.name;
            switch (entry.kind) {
            case platform::EntryKind::Folder:
                Walk(path, below + platform::Separator(), facts, false);
                break;
            case platform::EntryKind::File:
                facts.files.push_back(below);
                break;
            case platform::EntryKind::Link:
            case platform::EntryKind::Other:
                facts.problems.push_back({below, KindText(entry.kind)});
                break;
            }
            return true;
        });
    if (listing == Listing::Failed)
        facts.problems.push_back({inside, "a folder that cannot be listed"});
    else if (listing == Listing::Missing && top)
        facts.missing = true;
    else if (listing == Listing::Missing)
        facts.problems.push_back({inside, "a folder that went away while it was read"});
}

} // namespace

PackageTreeFacts WalkPackageTree(const std::string& tree) {
    PackageTreeFacts facts;
    Walk(tree, std::string(), facts, true);
    return facts;
}

std::string PackageProblemText(const std::string& tree, const PackageProblem& problem) {
    std::string path = tree;
    platform::AddTrailingSeparator(path);
    return "the package holds " + problem.what + " at " + path + problem.path;
}
