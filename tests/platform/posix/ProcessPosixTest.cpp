// What a started child inherits on POSIX, and that no child is left a zombie.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../ProcessTestChild.h"
#include "platform/Process.h"
#include "support/Fixtures.h"

namespace {

using platform::ChildProcess;
using processtest::Quoted;
using processtest::WaitForExit;

// The exit code of `/bin/sh -c script`.
std::uint32_t RunShell(const std::string& script) {
    ChildProcess child;
    if (!child.Start("/bin/sh", "/bin/sh -c " + Quoted(script)))
        return 1000;
    std::uint32_t code = 1001;
    WaitForExit(child, code);
    return code;
}

TEST(ChildProcessPosix, InheritsTheStandardStreamsAndNoOtherDescriptor) {
    testsupport::TempFolder folder;
    const std::string file = folder / "open.txt";
    testsupport::WriteFile(file, "x");
    int open = ::open(file.c_str(), O_RDONLY); // not close-on-exec
    ASSERT_GE(open, 3);
    struct Case {
        int fd;
        std::uint32_t expected; // 0: the child has it
    };
    for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{2, 0}, Case{open, 1}})
        EXPECT_EQ(RunShell("[ -e /proc/self/fd/" + std::to_string(c.fd) + " ]"), c.expected) << c.fd;
    close(open);
}

TEST(ChildProcessPosix, AChildEndedByASignalReadsAs128PlusTheSignal) {
    EXPECT_EQ(RunShell("kill -9 $$"), 128u + 9u);
    EXPECT_EQ(RunShell("exit 3"), 3u);
}

// True while this process has a child, running or ended and not yet reaped;
// waitid with WNOWAIT only looks.
bool HasChildren() {
    siginfo_t info = {};
    return waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == 0;
}

TEST(ChildProcessPosix, AChildThatNobodyWaitsForIsReapedWhenItEnds) {
    testsupport::TempFolder folder;
    const std::string go = folder / "go";
    ASSERT_FALSE(HasChildren());
    {
        ChildProcess child;
        ASSERT_TRUE(child.Start(processtest::ChildProgram(),
                                Quoted(processtest::ChildProgram()) + " wait-for " + Quoted(go) + " 0"));
    }
    EXPECT_TRUE(HasChildren());
    testsupport::WriteFile(go, "");
    const std::uint32_t start = platform::TickCount();
    while (HasChildren() && platform::TickCount() - start < processtest::kPatienceMs)
        platform::SleepMilliseconds(5);
    EXPECT_FALSE(HasChildren()) << "the ended child stays a zombie";
}

} // namespace
