// A rebuild tool that does not end: the installer stops waiting after its
// time-out, counts the update as failed (which the /p mode does not report),
// and ends with the install complete, while the tool is still running.
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "FaultFixtures.h"

using namespace faults;
using treefixtures::Put;

TEST_F(FaultTest, HangingToolDoesNotHangTheInstaller) {
    Put(package / "InstallList.txt", "ZORVA\n");
    treefixtures::InstallFakeTool(target);
    Put(Target("Protocol/DB/PlcInfo.xml"), "db");
    Put(Target("Protocol/DB/ja/PlcInfo.xml"), "db");
    // The tool waits for this file, for at most 60 seconds.
    const std::string gate = targets / "gate";
    testsupport::ScopedEnv wait("FAKE_KELVOST_WAIT_FOR", gate);

    EXPECT_EQ(Install(), 0);

    ExpectInstalled();
    auto runs = ToolRuns();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_FALSE(runs[0].finished);

    // Let the tool end, so that it outlives neither the test nor its folder.
    Put(gate, "go");
    for (int i = 0; i < 1000 && !ToolRuns()[0].finished; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(ToolRuns()[0].finished);
}
