// The single-instance guard between real processes.
#include <gtest/gtest.h>

#include <random>

#include "ProcessTestChild.h"
#include "platform/Instance.h"
#include "support/Fixtures.h"

namespace {

using platform::InstanceLock;
using processtest::ChildProgram;
using processtest::Quoted;
using processtest::WaitForExit;
using processtest::WaitForFile;
using Result = InstanceLock::Result;

// Test runs may overlap: every test takes a name of its own.
std::string UniqueName() {
    std::random_device random;
    return "QuarnelTest_" + std::to_string(random()) + "_" + std::to_string(random());
}

// A child that takes the lock `name`, reports how that went, holds on to it
// and crashes when told to.
class LockHolder {
public:
    LockHolder(const std::string& name) {
        started = child.Start(ChildProgram(), Quoted(ChildProgram()) + " hold-lock " + name + " " +
                                                  Quoted(ready) + " " + Quoted(go));
    }
    ~LockHolder() { Crash(); }

    // "Acquired", "AlreadyRunning" or "Failed" as the child saw it.
    std::string Outcome() {
        if (!started || !WaitForFile(ready))
            return "<child did not report>";
        // Under Wine the renamed file can show before it can be opened.
        const std::uint32_t start = platform::TickCount();
        std::optional<std::string> text;
        while (!(text = testsupport::ReadFile(ready)) &&
               platform::TickCount() - start < processtest::kPatienceMs)
            platform::SleepMilliseconds(5);
        return text.value_or("<unreadable>");
    }

    // Lets the child abort with the lock held; true when it has ended.
    bool Crash() {
        if (!started)
            return false;
        started = false;
        testsupport::WriteFile(go, "");
        std::uint32_t code = 0;
        return WaitForExit(child, code) && code != 0;
    }

private:
    testsupport::TempFolder folder;
    std::string ready = folder / "ready";
    std::string go = folder / "go";
    platform::ChildProcess child;
    bool started = false;
};

TEST(InstanceLock, ASecondLockOfTheSameNameFindsTheFirstUntilItIsReleased) {
    const std::string name = UniqueName();
    InstanceLock first, second, unrelated;
    EXPECT_EQ(first.Acquire(name), Result::Acquired);
    EXPECT_EQ(second.Acquire(name), Result::AlreadyRunning);
    EXPECT_EQ(unrelated.Acquire(name + "_other"), Result::Acquired);
    first.Release();
    EXPECT_EQ(second.Acquire(name), Result::Acquired);
}

TEST(InstanceLock, ALockHeldByAnotherProcessIsFoundAndItsCrashFreesIt) {
    const std::string name = UniqueName();
    LockHolder holder(name);
    ASSERT_EQ(holder.Outcome(), "Acquired");
    InstanceLock mine;
    EXPECT_EQ(mine.Acquire(name), Result::AlreadyRunning);
    ASSERT_TRUE(holder.Crash());
    EXPECT_EQ(mine.Acquire(name), Result::Acquired);
}

TEST(InstanceLock, AnotherProcessFindsOurLock) {
    const std::string name = UniqueName();
    InstanceLock mine;
    ASSERT_EQ(mine.Acquire(name), Result::Acquired);
    LockHolder second(name);
    EXPECT_EQ(second.Outcome(), "AlreadyRunning");
}

// The rebuild tool may outlive the installer: it must not hold the lock.
TEST(InstanceLock, AStartedChildDoesNotKeepTheLock) {
    const std::string name = UniqueName();
    testsupport::TempFolder folder;
    const std::string go = folder / "go";
    platform::ChildProcess child;
    {
        InstanceLock lock;
        ASSERT_EQ(lock.Acquire(name), Result::Acquired);
        ASSERT_TRUE(child.Start(ChildProgram(), Quoted(ChildProgram()) + " wait-for " + Quoted(go) + " 0"));
    }
    InstanceLock again;
    EXPECT_EQ(again.Acquire(name), Result::Acquired);
    testsupport::WriteFile(go, "");
    std::uint32_t code = 1;
    EXPECT_TRUE(WaitForExit(child, code));
}

} // namespace
