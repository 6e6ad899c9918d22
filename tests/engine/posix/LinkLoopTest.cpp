// Symbolic links that would make a walk or a look-up go round in circles:
// a package tree that holds a link to a folder above it, and a database
// folder that cannot be looked into.
#include <unistd.h>

#include <algorithm>

#include <gtest/gtest.h>

#include "engine/RecordingOwner.h"
#include "engine/TreeFixtures.h"
#include "installer/engine/InstallTarget.h"

using namespace treefixtures;
using testsupport::ScopedEnv;
using testsupport::TempFolder;

namespace {

InstallRequest RequestFor(const TempFolder& package, const TempFolder& target, InstallRequest::Rules rules) {
    InstallRequest request;
    request.displayName = "Editor 5";
    request.packageFolder = package.path();
    request.installFolder = target.path();
    request.sourceFolder = "SRC/Tavorin";
    request.rules = rules;
    request.updateDatabase = true;
    return request;
}

} // namespace

// `ln -s .. SRC/Tavorin/Protocol/loop`: a link is no package file, so the
// package tree is refused before anything is copied or made, the link named.
TEST(LinkLoop, LinkBackUpInThePackageFailsTheTargetWithNothingMade) {
    for (const auto rules : {InstallRequest::Rules::Package, InstallRequest::Rules::Everything}) {
        SCOPED_TRACE(rules == InstallRequest::Rules::Package ? "dialog rules" : "/p rules");
        TempFolder package, target;
        Put(package / "SRC/Tavorin/Protocol/ZORVA/ZORVA.dlm", "driver");
        Put(package / "SRC/Tavorin/Data/Deep/d.txt", "deep");
        Put(package / "SRC/Tavorin/readme.txt", "read me");
        ASSERT_EQ(symlink("..", (package / "SRC/Tavorin/Protocol/loop").c_str()), 0);
        RecordingOwner owner;

        const TargetRecord record = InstallTarget(RequestFor(package, target, rules), owner);

        EXPECT_EQ(record.status, TargetStatus::CopyFailed);
        EXPECT_EQ(record.ResultCode(), 3);
        EXPECT_TRUE(fs::is_empty(target.path()));
        EXPECT_TRUE(record.files.empty());
        EXPECT_NE(record.failure.find("symbolic link"), std::string::npos) << record.failure;
        EXPECT_NE(record.failure.find(package / "SRC/Tavorin/Protocol/loop"), std::string::npos)
            << record.failure;
        EXPECT_EQ(record.database.state, StepState::NotRun);
    }
}

// A database file that cannot be looked for (here: its folder is a link to
// itself, ELOOP) may be there: the update fails instead of choosing a mode,
// and the tool does not run.
TEST(LinkLoop, DatabaseLookUpThatFailsFailsTheUpdate) {
    TempFolder package, target, tool;
    ScopedEnv record("FAKE_KELVOST_RECORD", tool / "record.txt");
    ScopedEnv exitCode("FAKE_KELVOST_EXIT", std::nullopt);
    Put(package / "SRC/Tavorin/readme.txt", "read me");
    Put(package / "InstallList.txt", "ZORVA\n");
    InstallFakeTool(target.path());
    fs::create_directories(target / "Protocol");
    ASSERT_EQ(symlink("DB", (target / "Protocol/DB").c_str()), 0);
    RecordingOwner owner;

    const TargetRecord outcome =
        InstallTarget(RequestFor(package, target, InstallRequest::Rules::Everything), owner);

    EXPECT_EQ(outcome.status, TargetStatus::DatabaseFailed);
    EXPECT_EQ(outcome.database.state, StepState::Failed);
    EXPECT_NE(outcome.database.why.find("cannot be looked for"), std::string::npos) << outcome.database.why;
    EXPECT_TRUE(outcome.database.commandLine.empty());
    EXPECT_TRUE(ToolRuns(tool / "record.txt").empty());
    EXPECT_EQ(Contents(target / "readme.txt"), "read me");
}
