// The driver-database update with the stand-in rebuild tool in real target
// folders.
#include <algorithm>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "engine/TreeFixtures.h"
#include "installer/engine/DriverDatabase.h"
#include "platform/Paths.h"

using namespace treefixtures;
using testsupport::ScopedEnv;
using testsupport::TempFolder;

namespace {

// A package folder, a target folder whose name holds a blank, and the tool's
// record file.
class DatabaseTest : public ::testing::Test {
protected:
    // Every test starts with its own record file and with nullopt for the tool's exit code, sleep
    // and gate. Only the target folder is made here. The tool, the list and the Protocol folder
    // are left to each test, because their absence is part of what is tested.
    DatabaseTest()
        : target(root / "Editor Copy"), record(root / "record.txt"), recordEnv("FAKE_KELVOST_RECORD", record),
          exitEnv("FAKE_KELVOST_EXIT", std::nullopt), sleepEnv("FAKE_KELVOST_SLEEP", std::nullopt),
          gateEnv("FAKE_KELVOST_WAIT_FOR", std::nullopt) {
        fs::create_directories(target);
    }

    void AddList() { Put(package / "InstallList.txt", "ZORVA\n"); }
    std::string ListFile() const { return package / "InstallList.txt"; }
    // Built with the platform's separator because the tests compare it as text with the argument
    // the tool recorded.
    std::string Protocol() const { return target + platform::Separator() + "Protocol"; }

    std::vector<ToolRun> Runs() const {
        std::vector<ToolRun> runs;
        for (const auto& lines : ToolRuns(record))
            runs.push_back(ParseRun(lines));
        return runs;
    }

    // Waits up to 20 s for the tool's one run to record `line`.
    bool ToolRecorded(const std::string& line) const {
        // Reads the record again every 10 ms, 2000 times at most. A second run in the record makes
        // the size check fail for good, so callers must start from a record without older runs.
        for (int i = 0; i < 2000; ++i) {
            const auto runs = ToolRuns(record);
            if (runs.size() == 1 && std::find(runs[0].begin(), runs[0].end(), line) != runs[0].end())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // Members are initialised in this order, whatever the constructor's list says: `target` and
    // `record` are built from `root`, and `recordEnv` from `record`, so they must stay below what
    // they use.
    TempFolder package;
    TempFolder root;
    std::string target;
    std::string record;
    ScopedEnv recordEnv, exitEnv, sleepEnv, gateEnv;
};

} // namespace

// Goes through all four combinations of tool and list. The trace shows them as two digits, so "10"
// is the one allowed case, a tool without a list.
TEST(DatabaseRule, DatabaseFileMayBeCopiedOnlyWithTheToolAndWithoutAList) {
    struct Case {
        bool tool;
        bool list;
        bool allowed;
    };
    for (const Case c : {Case{false, false, false}, Case{false, true, false}, Case{true, true, false},
                         Case{true, false, true}}) {
        SCOPED_TRACE(std::to_string(c.tool) + std::to_string(c.list));
        TempFolder pkg, tgt;
        if (c.tool)
            InstallFakeTool(tgt.path());
        if (c.list)
            Put(pkg / "InstallList.txt", "x");
        EXPECT_EQ(CanCopyDatabaseFile(pkg.path(), tgt.path()), c.allowed);
    }
}

// The tool is in place, so only the list can make the answer false. Where the file system tells
// case apart, this holds only if the rule itself compares names without regard to case.
TEST(DatabaseRule, AListInAnyCaseCounts) {
    for (const char* name : {"installlist.txt", "INSTALLLIST.TXT"}) {
        SCOPED_TRACE(name);
        TempFolder pkg, tgt;
        InstallFakeTool(tgt.path());
        Put(pkg / name, "x");
        EXPECT_FALSE(CanCopyDatabaseFile(pkg.path(), tgt.path()));
    }
}

TEST_F(DatabaseTest, ChoosesAddFromListOrFullRebuildAndReportsTheToolsExitCode) {
    enum class Run { None, AddFromList, Rebuild };
    struct Case {
        const char* what;
        bool list;
        bool tool;
        bool database;
        bool japaneseDatabase;
        const char* exitCode;
        bool result;
        Run run;
    };
    // A missing list or tool means no run and still success, and exit code "1" in those rows shows
    // that it plays no part. With both present, the list is added only if both database files
    // exist, and one missing file is enough for a rebuild. The result then follows the tool's exit
    // code.
    const Case cases[] = {
        {"no list", false, true, true, true, "1", true, Run::None},
        {"no tool", true, false, true, true, "1", true, Run::None},
        {"both databases", true, true, true, true, "0", true, Run::AddFromList},
        {"main database only", true, true, true, false, "0", true, Run::Rebuild},
        {"Japanese database only", true, true, false, true, "0", true, Run::Rebuild},
        {"no database", true, true, false, false, "0", true, Run::Rebuild},
        {"tool fails", true, true, true, true, "1", false, Run::AddFromList},
        {"tool fails in a rebuild", true, true, false, false, "2", false, Run::Rebuild},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder pkg, tgtRoot;
        const std::string tgt = tgtRoot / "Editor Copy";
        const std::string rec = tgtRoot / "record.txt";
        // Overrides the fixture's record with one inside this case's own folder, so the runs of
        // earlier cases are not counted here.
        ScopedEnv recEnv("FAKE_KELVOST_RECORD", rec), codeEnv("FAKE_KELVOST_EXIT", std::string(c.exitCode));
        fs::create_directories(tgt + "/Protocol");
        if (c.list)
            Put(pkg / "InstallList.txt", "ZORVA\n");
        if (c.tool)
            InstallFakeTool(tgt);
        if (c.database)
            Put(tgt + "/Protocol/DB/PlcInfo.xml", "db");
        if (c.japaneseDatabase)
            Put(tgt + "/Protocol/DB/ja/PlcInfo.xml", "db");

        EXPECT_EQ(UpdateDriverDatabase(pkg.path(), tgt), c.result);

        const auto runs = ToolRuns(rec);
        if (c.run == Run::None) {
            EXPECT_TRUE(runs.empty());
            continue;
        }
        // Stops the test unless there is exactly one run, since runs[0] is read next.
        ASSERT_EQ(runs.size(), 1u);
        const ToolRun run = ParseRun(runs[0]);
        const std::string protocol = tgt + platform::Separator() + "Protocol";
        const std::vector<std::string> expected =
            c.run == Run::AddFromList ? std::vector<std::string>{protocol, "-f", pkg / "InstallList.txt"}
                                      : std::vector<std::string>{protocol, "-Rebuild"};
        EXPECT_EQ(run.arguments, expected);
        EXPECT_TRUE(run.finished);
        // In the "no database" row the test made only Protocol, so the DB folder must have come
        // into being during the call.
        EXPECT_TRUE(fs::is_directory(tgt + "/Protocol/DB"));
    }
}

// No database file exists, so both calls rebuild although the package has a list. The second
// target ends in a separator, and equal arguments show that it was not doubled in front of
// "Protocol".
TEST_F(DatabaseTest, ToolRunsInTheInstallersWorkingFolderAndTrailingSeparatorChangesNothing) {
    AddList();
    InstallFakeTool(target);
    fs::create_directories(Protocol());

    EXPECT_TRUE(UpdateDriverDatabase(package.path(), target));
    EXPECT_TRUE(UpdateDriverDatabase(package.path(), target + platform::Separator()));

    const auto runs = Runs();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].arguments, (std::vector<std::string>{Protocol(), "-Rebuild"}));
    EXPECT_EQ(runs[1].arguments, runs[0].arguments);
    // Compared with SamePath rather than as text, since one folder can be spelled in more than one
    // way.
    EXPECT_TRUE(SamePath(runs[0].workingFolder, fs::current_path().string()));
}

TEST_F(DatabaseTest, MissingProtocolFolderStillRunsTheRebuild) {
    AddList();
    InstallFakeTool(target);

    EXPECT_TRUE(UpdateDriverDatabase(package.path(), target));

    EXPECT_EQ(Runs().size(), 1u);
    EXPECT_FALSE(Exists(Protocol())); // only one level is created, and Protocol is missing
}

TEST_F(DatabaseTest, WaitIsMeasuredInUnsignedTicksAgainstTheLimit) {
    // The clock reads `start` first, then start + jump + n * step at its n-th
    // later reading.
    struct Case {
        const char* what;
        std::uint32_t start;
        std::uint32_t jump;
        std::uint32_t step;
        bool gated; // the tool runs until the test lets it go
        bool result;
    };
    // The first two rows read 30001 ticks after the start and give up, while 30000 still waits. In
    // the second, 0xFFFFF000 + 30001 wraps to 25905, and only an unsigned 32-bit difference gives
    // 30001 again. In the last, the clock passes 0 at the 17th later reading with only 16 ticks
    // gone.
    const Case cases[] = {
        {"limit passed", 1000, 30001, 0, true, false},
        {"limit passed across the wrap", 0xFFFFF000u, 30001, 0, true, false},
        {"exactly the limit keeps waiting", 1000, 30000, 0, false, true},
        {"clock wraps while waiting", 0xFFFFFFF0u, 0, 1, false, true},
    };
    AddList();
    InstallFakeTool(target);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // ToolRecorded needs exactly one run in the record, and a gate left by an earlier row
        // would release the next tool at once.
        fs::remove(record);
        const std::string gate = root / "gate";
        fs::remove(gate);
        ScopedEnv gateOn("FAKE_KELVOST_WAIT_FOR", c.gated ? std::optional<std::string>(gate) : std::nullopt);
        ScopedEnv sleep("FAKE_KELVOST_SLEEP", std::string(c.gated ? "0" : "300"));
        DatabaseWait wait;
        // The clock counts its own readings. Reading 0 gives `start`, reading 1 gives start +
        // jump, and each one after that adds `step`. With a step of 0 the clock stands still after
        // the jump, so the "exactly the limit" row can end only through the tool's exit.
        std::uint32_t readings = 0;
        wait.tick = [&] {
            const std::uint32_t later = readings++;
            return later == 0 ? c.start : c.start + c.jump + (later - 1) * c.step;
        };

        EXPECT_EQ(UpdateDriverDatabase(package.path(), target, wait), c.result);

        if (c.gated) {
            // The installer stopped waiting; the tool goes on and may still finish.
            ASSERT_TRUE(ToolRecorded("started"));
            EXPECT_FALSE(Runs()[0].finished);
            // Lets the tool go and waits for its end, so that it is no longer writing when the
            // next row removes the record or the folders are deleted.
            Put(gate, "go");
            EXPECT_TRUE(ToolRecorded("finished"));
        } else {
            ASSERT_EQ(Runs().size(), 1u);
            EXPECT_TRUE(Runs()[0].finished);
        }
    }
}

// A file with the tool's name is there but cannot be run. This must give false, unlike a missing
// tool, which counts as success.
TEST_F(DatabaseTest, ToolThatCannotStartFails) {
    AddList();
    Put(target + "/Kelvost.exe", "not a program");
    fs::create_directories(Protocol());

    EXPECT_FALSE(UpdateDriverDatabase(package.path(), target));
}

TEST_F(DatabaseTest, QuoteInAPathNeverReachesTheToolsCommandLine) {
    // Windows file names cannot hold a double quote; elsewhere a folder can.
    const std::string odd = root / "odd\" -Rebuild \"x";
    // The folder is new, so a false result here means that the name was refused, not that the
    // folder already existed.
    std::error_code ec;
    if (!fs::create_directories(odd, ec))
        GTEST_SKIP() << "this file system refuses a double quote in a name";
    AddList();
    // The tool stands in the odd folder, so the false below cannot come from a missing tool, which
    // would give true. If the path were merely put between quotes, its own quotes would end the
    // argument early and -Rebuild would become an argument of its own.
    InstallFakeTool(odd);

    EXPECT_FALSE(UpdateDriverDatabase(package.path(), odd));
    EXPECT_TRUE(Runs().empty());
}
