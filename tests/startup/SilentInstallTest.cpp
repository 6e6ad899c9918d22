// End to end: the real installer program, copied into a package folder made
// here, run as a child process on the command line.
#include <algorithm>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "engine/TreeFixtures.h"
#include "installer/engine/InstallJob.h"
#include "installer/resources/resource.h"
#include "installer/startup/QuarnelMain.h"
#include "platform/Instance.h"
#include "platform/Paths.h"
#include "platform/Resources.h"
#include "startup/ProgramPackage.h"
#include "support/MessageBoxWatcher.h"
#include "support/RunProgram.h"

using namespace treefixtures;
using testsupport::ScopedEnv;
using testsupport::TempFolder;

namespace {

// A package folder with the program beside Install.INI and a package tree, and
// a target install folder whose name holds a blank.
// Table tests make one per case.
struct SilentInstallTest : ::testing::Test, ProgramPackage {
    // The last argument of Put is a time offset: readme.txt gets -3, and the copy test expects
    // TimeAt(-3) on the installed file. The contents "driver" and "read me" are what Installed()
    // looks for, so change them together. The target gets an empty Protocol folder up front, which
    // NothingInstalled() lists.
    SilentInstallTest() : ProgramPackage("Editor 5") {
        Put(package / "SRC/Tavorin/Protocol/ZORVA/ZORVA.dlm", "driver", -2);
        Put(package / "SRC/Tavorin/Protocol/ZORVA/ZORVA.xml", "<driver/>", -1);
        Put(package / "SRC/Tavorin/Protocol/DB/PlcInfo.xml", "<database/>", -1);
        Put(package / "SRC/Tavorin/readme.txt", "read me", -3);
        Put(package / "SRC/Simulator/device.sim", "sim");
        fs::create_directories(target + "/Protocol");
    }

    // Kept out of the constructor because the list changes a run: with it the database file is not
    // copied, and the rebuild tool can be given "-f" and the list.
    void AddList() { Put(package / "InstallList.txt", "ZORVA\n"); }

    // "%T" in an argument stands for the target folder.
    int Run(std::vector<std::string> arguments, const std::string& workingFolder = std::string()) const {
        // The arguments are taken by value, so the case tables stay unchanged. Only the first "%T"
        // in each argument is replaced: "/p%T/" becomes "/p", the target path, then "/".
        for (auto& argument : arguments) {
            const auto at = argument.find("%T");
            if (at != std::string::npos)
                argument.replace(at, 2, target);
        }
        return testsupport::RunProgram(program, arguments, workingFolder);
    }

    // Checks one file from below Protocol and one from the top of the tree, so a run that copies
    // only one of the two does not count as installed.
    bool Installed() const {
        return Contents(Target("Protocol/ZORVA/ZORVA.dlm")) == "driver" &&
               Contents(Target("readme.txt")) == "read me";
    }
    // Not the opposite of Installed(): after a partial copy both return false. The command line
    // table therefore checks both.
    bool NothingInstalled() const {
        return ListingOrder(Target("Protocol/")).empty() && !Exists(Target("readme.txt"));
    }
};

// TestBody is pure virtual in ::testing::Test. Overriding it with an empty body lets a table test
// create the fixture as a local variable, once per row.
struct PackageAndTarget : SilentInstallTest {
    void TestBody() override {}
};

} // namespace

TEST(CommandLineRows, EachRowGivesItsExitCode) {
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        bool installs;
    };
    // The two prefixes differ on extra arguments: "-p%T" followed by more words still installs,
    // while "/p%T" followed by one is rejected. The letter is case-sensitive, and a prefix without
    // a folder is rejected.
    const Case cases[] = {
        {{"/p%T"}, 0, true},
        {{"-p%T"}, 0, true},
        {{"-p%T", "more", "and more"}, 0, true},
        {{"/p%T/"}, 0, true},
        {{"/p%T\\"}, 0, true}, // on POSIX too: nothing is written beside the target
        {{"-p%T\\\\"}, 0, true},
        {{"/p%T", "more"}, kExitRejected, false},
        {{"/x%T"}, kExitRejected, false},
        {{"/P%T"}, kExitRejected, false},
        {{"/"}, kExitRejected, false},
        {{"/p"}, kExitRejected, false},
        {{"ap", "b", "c"}, kExitRejected, false},
    };
    for (const auto& c : cases) {
        std::string trace;
        for (const auto& a : c.arguments)
            trace += "[" + a + "]";
        SCOPED_TRACE(trace);
        // A fresh package and target per row, so files installed by an earlier row cannot satisfy
        // or spoil the checks of a later one.
        PackageAndTarget f;
        EXPECT_EQ(f.Run(c.arguments, f.targets.path()), c.exitCode);
        EXPECT_EQ(f.Installed(), c.installs);
        EXPECT_EQ(f.NothingInstalled(), !c.installs);
        EXPECT_EQ(Exists(f.Marker()), c.installs);
        // Nothing is written into the working folder or the drive's root by a rejected run.
        EXPECT_EQ(ListingOrder(f.targets.path()), std::vector<std::string>{"Editor 5"});
    }
}

TEST_F(SilentInstallTest, DialogModeMeetsTheInstanceGuardWhileTheSilentModeTakesNone) {
    // The test process itself holds the instance lock, so each child started below finds it taken.
    platform::InstanceLock lock;
    ASSERT_EQ(lock.Acquire(kInstanceName), platform::InstanceLock::Result::Acquired);

    // In the last row "/p%T" comes second and does not select the silent mode: that run still
    // stops at the guard, like the one with no arguments.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{}, {"x"}, {""}, {"ab"}, {"x", "/p%T"}}) {
        SCOPED_TRACE(arguments.empty() ? "(none)" : "[" + arguments[0] + "]");
        testsupport::MessageBoxWatcher boxes;
        EXPECT_EQ(Run(arguments), kExitAlreadyRunning);
        if (testsupport::MessageBoxWatcher::Supported()) {
            // A fatal assertion, because the next lines index the first box.
            ASSERT_EQ(boxes.Boxes().size(), 1u);
            EXPECT_EQ(boxes.Boxes()[0].caption, platform::LoadText(IDS_MESSAGE_CAPTION));
            EXPECT_EQ(boxes.Boxes()[0].text, platform::LoadText(IDS_ALREADY_RUNNING));
        }
    }
    EXPECT_TRUE(NothingInstalled());

    // The lock is still held here, so exit code 0 shows that the silent mode gets past it.
    EXPECT_EQ(Run({"/p%T"}), 0);
    EXPECT_TRUE(Installed());
}

TEST_F(SilentInstallTest, CopyKeepsTimesOverwritesNewerFilesAndLeavesAnEmptyMarker) {
    // The target's copy is dated 20 and the package's -3. Finding TimeAt(-3) afterwards proves
    // both that the newer file was replaced and that the source's time was kept.
    Put(Target("readme.txt"), "newer in the target", 20);
    Put(Marker(), "left from an earlier run");

    EXPECT_EQ(Run({"/p%T"}), 0);

    EXPECT_TRUE(Installed());
    EXPECT_EQ(fs::last_write_time(Target("readme.txt")), TimeAt(-3));
    EXPECT_EQ(fs::last_write_time(Target("Protocol/ZORVA/ZORVA.dlm")), TimeAt(-2));
    EXPECT_EQ(Contents(Target("Protocol/ZORVA/ZORVA.xml")), "<driver/>");
    EXPECT_EQ(Contents(Marker()), "");
    EXPECT_FALSE(Exists(Target("device.sim")));
    EXPECT_FALSE(Exists(Target("Protocol/DB/PlcInfo.xml"))); // no rebuild tool in the target
    EXPECT_TRUE(fs::is_directory(Target("Protocol/DB")));
}

TEST_F(SilentInstallTest, FailedCopyPutsTheTargetBackWithItsMarkerAndRunsNoTool) {
    AddList();
    InstallFakeTool(target);
    Put(Target("Protocol/ZORVA/ZORVA.dlm"), "installed driver", -10);
    fs::permissions(Target("Protocol/ZORVA/ZORVA.dlm"),
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    Put(Marker(), "");

    EXPECT_EQ(Run({"/p%T"}), kCopyFailed);

    EXPECT_EQ(Contents(Target("Protocol/ZORVA/ZORVA.dlm")), "installed driver");
    EXPECT_TRUE(Exists(Marker())) << "the target is as it was, marker and all";
    EXPECT_TRUE(ToolRuns().empty());
}

TEST(SilentInstallRows, DatabaseFileIsCopiedOnlyIntoATargetWithTheToolWhenThePackageHasNoList) {
    struct Case {
        bool tool;
        bool list;
        bool copied;
    };
    // The tool alone is not enough: with tool and list the file stays out, and only tool without
    // list copies it. Contents() gives "<missing>" for a file that is not there.
    for (const Case c : {Case{false, false, false}, Case{true, true, false}, Case{true, false, true}}) {
        SCOPED_TRACE(std::to_string(c.tool) + std::to_string(c.list));
        PackageAndTarget f;
        if (c.tool)
            InstallFakeTool(f.target);
        if (c.list)
            f.AddList();
        EXPECT_EQ(f.Run({"/p%T"}), 0);
        EXPECT_EQ(Contents(f.Target("Protocol/DB/PlcInfo.xml")), c.copied ? "<database/>" : "<missing>");
    }
}

TEST(SilentInstallRows, ToolGetsTheAddFromListOrTheFullRebuildCommandLine) {
    struct Case {
        const char* what;
        bool japaneseDatabase;
        const char* toolExit;
    };
    for (const Case c : {Case{"both databases", true, "0"}, Case{"Japanese database missing", false, "0"},
                         Case{"tool fails", true, "1"}}) {
        SCOPED_TRACE(c.what);
        PackageAndTarget f;
        ScopedEnv code("FAKE_KELVOST_EXIT", std::string(c.toolExit));
        f.AddList();
        InstallFakeTool(f.target);
        // The package has a list here, so the run does not bring the database itself; the test
        // places it in the target.
        Put(f.Target("Protocol/DB/PlcInfo.xml"), "db");
        if (c.japaneseDatabase)
            Put(f.Target("Protocol/DB/ja/PlcInfo.xml"), "db");

        // The tool's failure is not the program's: the copy succeeded.
        EXPECT_EQ(f.Run({"/p%T"}, f.targets.path()), 0);
        EXPECT_TRUE(Exists(f.Marker()));

        const auto runs = f.ToolRuns();
        ASSERT_EQ(runs.size(), 1u);
        const std::string protocol = f.Target("Protocol");
        // With the Japanese database present the tool gets the Protocol folder, "-f" and the
        // package's list. Without it, the list is passed over and the tool gets "-Rebuild".
        const auto expected = c.japaneseDatabase
                                  ? std::vector<std::string>{protocol, "-f", f.package / "InstallList.txt"}
                                  : std::vector<std::string>{protocol, "-Rebuild"};
        EXPECT_EQ(runs[0].arguments, expected);
        EXPECT_TRUE(SamePath(runs[0].workingFolder, f.targets.path()))
            << runs[0].workingFolder << " vs " << f.targets.path();
    }
}

TEST_F(SilentInstallTest, SilentRunsOverlap) {
    // The first run waits in its rebuild tool until the second has finished.
    AddList();
    // Only the first target gets the tool. The second run has none to start, so it can finish
    // although the gate variable is still set.
    InstallFakeTool(target);
    const std::string gate = targets / "gate";
    ScopedEnv gateOn("FAKE_KELVOST_WAIT_FOR", gate);
    testsupport::ChildRun first;
    ASSERT_TRUE(first.Start(program, {"/p" + target}));
    bool toolStarted = false;
    // Polls every 10 ms, up to 3000 times, so a tool that never starts fails the test after about
    // 30 seconds instead of hanging it.
    for (int i = 0; i < 3000 && !toolStarted; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        toolStarted = ToolRuns().size() == 1;
    }
    ASSERT_TRUE(toolStarted);

    const std::string second = targets / "Editor 6";
    fs::create_directories(second + "/Protocol");
    EXPECT_EQ(testsupport::RunProgram(program, {"-p" + second}), 0);
    EXPECT_EQ(Contents(TempFolder::Native(second + "/Protocol/ZORVA/ZORVA.dlm")), "driver");
    EXPECT_TRUE(Exists(TempFolder::Native(second + "/Protocol/ProtocolInstaller.txt")));
    // The first run's tool must still be waiting here; otherwise the two runs did not overlap and
    // the checks above prove nothing about it.
    EXPECT_FALSE(ToolRuns()[0].finished);

    // Creating the gate file releases the tool. It has to come before Wait(), since the first run
    // does not end until its tool does.
    Put(gate, "go");
    EXPECT_EQ(first.Wait(), 0);
    EXPECT_TRUE(ToolRuns()[0].finished);
    EXPECT_TRUE(Installed());
    EXPECT_TRUE(Exists(Marker()));
}
