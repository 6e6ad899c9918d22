// The walk of a package tree, and a run that walks it once for all it
// judges and counts.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/TreeFixtures.h"
#include "installer/engine/PackageTree.h"

using namespace treefixtures;
using testsupport::TempFolder;

namespace {

// Two versions' trees below SRC, one folder deeper than the other, and a
// tree beside SRC that no source folder may name.
struct PackageTrees {
    PackageTrees() {
        Put(package / "SRC/Tavorin/Protocol/ZORVA/ZORVA.dlm", "dlm");
        Put(package / "SRC/Tavorin/readme.txt", "read me");
        Put(package / "SRC/Tavorin2/V2/a.txt", "a");
        Put(package / "SRC/Tavorin2/V2/b.txt", "b");
        Put(package / "SRC/Tavorin2/c.txt", "c");
        Put(package / "Other/d.txt", "d");
    }
    TempFolder package;
};

} // namespace

// The counts are told from the walk of SRC for every source folder below
// it (another with the same start of its name is not counted in), and from a
// walk of its own for one elsewhere.
TEST(PackageTree, CountsEachSourceFolderFromTheWalkOfSrc) {
    struct Case {
        const char* source;
        std::int32_t files;
    };
    const Case cases[] = {
        {"SRC/Tavorin", 2}, {"SRC/Tavorin/", 2}, {"SRC/Tavorin2", 3}, {"SRC/Tavorin2/V2", 2},
        {"SRC", 5},         {"Other", 1},        {"SRC/Missing", 0},
    };
    PackageTrees trees;
    for (const bool inRun : {false, true}) {
        SCOPED_TRACE(inRun ? "in a run" : "outside a run");
        std::optional<PackageWalkRun> run;
        if (inRun)
            run.emplace();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.source);
            EXPECT_EQ(CountPackageFiles(trees.package.path(), TempFolder::Native(c.source)), c.files);
        }
    }
}

// Inside a run a tree is walked once: a file added after the first walk is
// not seen by the run's later counts and judgements, and is by the next run.
TEST(PackageTree, ARunWalksTheTreeOnce) {
    PackageTrees trees;
    const std::string src = trees.package / "SRC";
    {
        PackageWalkRun run;
        EXPECT_EQ(CountPackageFiles(trees.package.path(), TempFolder::Native("SRC/Tavorin")), 2);
        Put(trees.package / "SRC/Tavorin/new.txt", "new");
        EXPECT_EQ(CountPackageFiles(trees.package.path(), TempFolder::Native("SRC/Tavorin")), 2);
        EXPECT_EQ(WalkPackageTree(src).files.size(), 5u);
    }
    EXPECT_EQ(CountPackageFiles(trees.package.path(), TempFolder::Native("SRC/Tavorin")), 3);
    EXPECT_EQ(WalkPackageTree(src).files.size(), 6u);
}
