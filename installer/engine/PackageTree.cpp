/*
 * Reads a package tree from disk into one set of facts: its files, the entries and folders that
 * stand in the way, and whether the tree is missing. While a PackageWalkRun lives, finished walks
 * are kept by tree name behind one mutex and later requests get a copy; outside a run each request
 * reads the disk again. File counts for a source folder are drawn from the same facts.
 */
#include "installer/engine/PackageTree.h"

#include "installer/engine/FolderWalk.h"
#include "platform/Paths.h"

#include <map>
#include <mutex>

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
                // Only real folders are entered; a link is recorded as a problem instead, so a
                // link loop cannot keep the recursion going.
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
    // Files found before a listing broke off stay in the facts, next to the problem. Only the
    // tree's own folder may be missing without a problem; a folder below it was just listed by its
    // parent.
    if (listing == Listing::Failed)
        facts.problems.push_back({inside, "a folder that cannot be listed"});
    else if (listing == Listing::Missing && top)
        facts.missing = true;
    else if (listing == Listing::Missing)
        facts.problems.push_back({inside, "a folder that went away while it was read"});
}

} // namespace

namespace {

struct Walks {
    std::mutex mutex;
    bool open = false;
    std::map<std::string, PackageTreeFacts> trees;
};

Walks& TheWalks() {
    static Walks walks;
    return walks;
}

// The tree's name as the walks keep it: without a trailing separator.
std::string TreeKey(std::string tree) {
    // "pkg/SRC/" and "pkg/SRC" get one key; the size test keeps a lone "/" from becoming empty.
    while (tree.size() > 1 && (tree.back() == platform::Separator() || tree.back() == '/'))
        tree.pop_back();
    return tree;
}

} // namespace

PackageTreeFacts WalkPackageTree(const std::string& tree) {
    Walks& walks = TheWalks();
    const std::string key = TreeKey(tree);
    {
        std::lock_guard<std::mutex> lock(walks.mutex);
        if (walks.open) {
            auto found = walks.trees.find(key);
            if (found != walks.trees.end())
                return found->second;
        }
    }
    PackageTreeFacts facts;
    Walk(tree, std::string(), facts, true);
    std::lock_guard<std::mutex> lock(walks.mutex);
    // The disk was read without the lock, so the run may have ended meanwhile; storing then would
    // leave facts behind that no run clears.
    if (walks.open)
        walks.trees[key] = facts;
    return facts;
}

PackageWalkRun::PackageWalkRun() {
    Walks& walks = TheWalks();
    std::lock_guard<std::mutex> lock(walks.mutex);
    // A nested run finds the walks open and leaves them so; only the run that opened them clears
    // them.
    outermost = !walks.open;
    walks.open = true;
}

PackageWalkRun::~PackageWalkRun() {
    if (!outermost)
        return;
    Walks& walks = TheWalks();
    std::lock_guard<std::mutex> lock(walks.mutex);
    walks.open = false;
    walks.trees.clear();
}

std::int32_t CountPackageFiles(const std::string& packageFolder, const std::string& sourceFolder) {
    const std::string sep(1, platform::Separator());
    std::string below = sourceFolder;
    platform::ToNativeSeparators(below);
    const std::string src = "SRC" + sep;
    // The prefix test below needs plain names under SRC, so any other folder, or a text with ".."
    // in it, is walked by itself.
    if (below.compare(0, src.size(), src) != 0 || below.find("..") != std::string::npos)
        return static_cast<std::int32_t>(WalkPackageTree(packageFolder + sourceFolder).files.size());
    platform::AddTrailingSeparator(below);
    const std::string inside = below.substr(src.size()); // below SRC, ending in a separator
    std::int32_t count = 0;
    // The ending separator of `inside` keeps siblings apart: for "SRC/A" it is "A/", which matches
    // "A/x.txt" but not "AB/x.txt".
    for (const std::string& file : WalkPackageTree(packageFolder + "SRC").files)
        if (file.compare(0, inside.size(), inside) == 0)
            ++count;
    return count;
}

std::string PackageProblemText(const std::string& tree, const PackageProblem& problem) {
    std::string path = tree;
    platform::AddTrailingSeparator(path);
    return "the package holds " + problem.what + " at " + path + problem.path;
}
