// Windows reads a child's exit code with GetExitCodeProcess, which answers
// STILL_ACTIVE (259) while the child runs: a child that ends with 259 cannot
// be told from one still running, and reads as running.
#include <gtest/gtest.h>

#include "../ProcessTestChild.h"
#include "platform/Process.h"
#include "support/Fixtures.h"

namespace {

using processtest::ChildProgram;
using processtest::Quoted;

TEST(ChildProcessWin32, AChildThatEndsWith259ReadsAsRunning) {
    testsupport::TempFolder folder;
    const std::string record = folder / "record.txt";
    testsupport::ScopedEnv recordEnv("QUARNEL_CHILD_RECORD", record);
    testsupport::ScopedEnv exitEnv("QUARNEL_CHILD_EXIT", std::string("259"));
    platform::ChildProcess child;
    ASSERT_TRUE(child.Start(ChildProgram(), Quoted(ChildProgram())));
    // The child exits right after it has written its record.
    ASSERT_TRUE(processtest::WaitForFile(record));
    for (int i = 0; i < 20; ++i) {
        std::uint32_t code = 12345;
        ASSERT_EQ(child.Poll(code), platform::ChildState::Running);
        EXPECT_EQ(code, 12345u);
        platform::SleepMilliseconds(50);
    }
}

} // namespace
