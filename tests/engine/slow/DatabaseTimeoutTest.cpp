// The real 30-second limit of the wait for the rebuild tool (label "slow").
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "engine/TreeFixtures.h"
#include "installer/engine/DriverDatabase.h"

using namespace treefixtures;
using testsupport::ScopedEnv;
using testsupport::TempFolder;

TEST(DatabaseTimeout, ToolStillRunningAfterThirtySecondsFailsTheUpdateAndKeepsRunning) {
    TempFolder package, root;
    const std::string target = root / "Editor";
    const std::string record = root / "record.txt";
    // Nothing creates this file until the update has returned, so the tool, told to wait for it,
    // cannot finish within the limit.
    const std::string gate = root / "gate";
    ScopedEnv recordEnv("FAKE_KELVOST_RECORD", record), gateEnv("FAKE_KELVOST_WAIT_FOR", gate),
        exitEnv("FAKE_KELVOST_EXIT", std::string("0"));
    Put(package / "InstallList.txt", "ZORVA\n");
    InstallFakeTool(target);
    fs::create_directories(target + "/Protocol");

    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(UpdateDriverDatabase(package.path(), target));
    const auto waited = std::chrono::steady_clock::now() - start;

    EXPECT_GE(waited, std::chrono::seconds(30));
    auto runs = ToolRuns(record);
    // Stops the test here if the tool left no record, since runs[0] is read next.
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_FALSE(ParseRun(runs[0]).finished);

    // Only a process that outlived the failed update can still react to the gate and add its
    // "finished" line.
    Put(gate, "go");
    bool finished = false;
    // Polls for at least 20 seconds (2000 sleeps of 10 ms) before giving up; ToolRuns ignores a
    // last line still lacking its newline.
    for (int i = 0; i < 2000 && !finished; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        runs = ToolRuns(record);
        finished = !runs.empty() && ParseRun(runs[0]).finished;
    }
    EXPECT_TRUE(finished);
}
