// Every file-system call of a /p run failed in turn, and the run killed after
// every call, on both copy paths: whatever happens, the run's exit code and
// the target agree, no file is torn, lost or left over, nothing outside the
// target changes, and nothing crashes or hangs; a failed run leaves the
// target as it was, and after the next run (a clean one, or --rollback) it
// is entirely new or entirely old. A violation names the call
// number, errno and copy path that repeat it (tool/IoFaults.cpp's settings).
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FaultRuns.h"

using namespace faults;

namespace {

struct CopyPath {
    const char* name;
    std::map<std::string, std::string> settings;
};

std::vector<CopyPath> CopyPaths() {
    // The harness cannot see what a sync did: skipping the real ones keeps
    // a thousand runs from waiting for the disk; the calls are still made,
    // counted and failed.
    return {{"copy_file_range", {{"QUARNEL_FAULT_SKIP_SYNC", "1"}}},
            {"read/write", {{"QUARNEL_FAULT_SKIP_SYNC", "1"}, {"QUARNEL_FAULT_NO_COPY_RANGE", "1"}}}};
}

// The number of calls of a whole run without faults.
long CountCalls(HarnessFixture& f, const CopyPath& path) {
    f.ResetTarget();
    const std::string countFile = f.scratch / "calls.txt";
    auto settings = path.settings;
    settings["QUARNEL_FAULT_COUNT_FILE"] = countFile;
    const FaultRun run = RunWithFaults(f.program, f.target, f.targets.path(), settings);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(f.Check(run, false).empty());
    std::ifstream in(countFile);
    long calls = 0;
    in >> calls;
    return calls;
}

std::string Describe(const char* path, const std::string& what, const std::vector<std::string>& violations) {
    std::string text = std::string(path) + ", " + what + ":";
    for (const std::string& v : violations)
        text += " " + v + ";";
    return text;
}

// A clean run after a fault or kill: it must finish the install and leave
// nothing of the earlier run behind.
std::vector<std::string> CleanRun(HarnessFixture& f, const CopyPath& path) {
    const FaultRun clean = RunWithFaults(f.program, f.target, f.targets.path(), path.settings);
    std::vector<std::string> violations = f.Check(clean, false);
    if (clean.exitCode != 0)
        violations.push_back("the clean run after it exited " + std::to_string(clean.exitCode));
    return violations;
}

// Every call of a run failed in turn with `error`.
void FailEveryCall(const CopyPath& path, int error) {
    HarnessFixture f;
    const long calls = CountCalls(f, path);
    ASSERT_GT(calls, 20) << "the library counted no calls: is it preloaded?";
    int failedRuns = 0;
    std::vector<std::string> violations;
    for (long n = 1; n <= calls; ++n) {
        f.ResetTarget();
        auto settings = path.settings;
        settings["QUARNEL_FAULT_AT"] = std::to_string(n);
        settings["QUARNEL_FAULT_ERRNO"] = std::to_string(error);
        const FaultRun run = RunWithFaults(f.program, f.target, f.targets.path(), settings);
        failedRuns += run.exitCode != 0;
        const auto found = f.Check(run, false);
        if (!found.empty())
            violations.push_back(Describe(
                path.name,
                "QUARNEL_FAULT_AT=" + std::to_string(n) + " QUARNEL_FAULT_ERRNO=" + std::to_string(error) +
                    " (" + std::strerror(error) + "), exit " + std::to_string(run.exitCode),
                found));
    }
    std::cout << path.name << ", " << std::strerror(error) << ": " << calls << " calls, " << calls
              << " runs, " << failedRuns << " ended with a failure exit code" << std::endl;
    for (const std::string& v : violations)
        ADD_FAILURE() << v;
}

// One copy path per instance (copy_file_range, read/write).
struct FaultHarnessPath : ::testing::TestWithParam<int> {
    CopyPath Path() const { return CopyPaths()[static_cast<std::size_t>(GetParam())]; }
};

} // namespace

TEST_P(FaultHarnessPath, EveryCallFailedInTurnWithEio) {
    FailEveryCall(Path(), EIO);
}

TEST_P(FaultHarnessPath, EveryCallFailedInTurnWithEnospc) {
    FailEveryCall(Path(), ENOSPC);
}

TEST_P(FaultHarnessPath, KilledAfterEveryCallThenACleanRunFinishes) {
    const CopyPath path = Path();
    HarnessFixture f;
    const long calls = CountCalls(f, path);
    ASSERT_GT(calls, 20);
    int kills = 0, leftTemporary = 0;
    std::vector<std::string> violations;
    for (long n = 1; n <= calls; ++n) {
        f.ResetTarget();
        auto settings = path.settings;
        settings["QUARNEL_FAULT_KILL_AFTER"] = std::to_string(n);
        const FaultRun run = RunWithFaults(f.program, f.target, f.targets.path(), settings);
        kills += run.killed;
        const std::string what = "QUARNEL_FAULT_KILL_AFTER=" + std::to_string(n);
        const auto found = KilledRunViolations(f, run, leftTemporary);
        if (!found.empty())
            violations.push_back(Describe(path.name, what, found));
        const auto after = CleanRun(f, path);
        if (!after.empty())
            violations.push_back(Describe(path.name, what + ", then a clean run", after));
    }
    std::cout << path.name << ": " << calls << " calls, " << kills << " kills, each followed by a clean run; "
              << leftTemporary << " killed runs left a file under a temporary name" << std::endl;
    for (const std::string& v : violations)
        ADD_FAILURE() << v;
}

// The other half of "entirely old or entirely new after the next run": a
// run killed after any call, then --rollback (which first completes what the
// killed run left: an install that had not committed is undone, one that had
// is then undone as the last one) leaves every file of the target as it was
// before the killed run, and no journal. Only the marker, which the killed
// run may have removed and a rollback removes, and copies' temporary files
// for a later install to remove, are not compared.
TEST_P(FaultHarnessPath, KilledAfterEveryCallThenARollbackLeavesItAsItWas) {
    const CopyPath path = Path();
    HarnessFixture f;
    const long calls = CountCalls(f, path);
    ASSERT_GT(calls, 20);
    const std::string marker = "Protocol/ProtocolInstaller.txt";
    std::map<std::string, std::string> old = f.installed;
    old.erase(marker);
    std::vector<std::string> violations;
    for (long n = 1; n <= calls; ++n) {
        f.ResetTarget();
        auto settings = path.settings;
        settings["QUARNEL_FAULT_KILL_AFTER"] = std::to_string(n);
        RunWithFaults(f.program, f.target, f.targets.path(), settings);
        const FaultRun back =
            RunProgramWithFaults(f.program, {"--rollback", f.target}, f.targets.path(), path.settings);
        std::vector<std::string> found;
        if (back.exitCode != 0 && back.exitCode != 9)
            found.push_back("--rollback exited " + std::to_string(back.exitCode) + ": " + back.errors);
        auto now = Snapshot(f.target);
        now.erase(marker);
        for (auto it = now.begin(); it != now.end();)
            it = IsTemporaryName(it->first) ? now.erase(it) : std::next(it);
        if (now != old)
            found.push_back("the target is not as it was");
        if (treefixtures::Exists(f.Target(".quarnel-rollback")))
            found.push_back("a journal is left");
        if (!found.empty())
            violations.push_back(Describe(
                path.name, "QUARNEL_FAULT_KILL_AFTER=" + std::to_string(n) + ", then --rollback", found));
    }
    for (const std::string& v : violations)
        ADD_FAILURE() << v;
}

INSTANTIATE_TEST_SUITE_P(CopyPaths, FaultHarnessPath, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 0 ? std::string("CopyFileRange") : std::string("ReadWrite");
                         });

// The pairs of the first half of the run's calls, or of the second (two
// tests, each within the time-out of one under AddressSanitizer).
struct TwoFaults : ::testing::TestWithParam<int> {};

TEST_P(TwoFaults, InARowLeaveNothingTheNextRunCannotRemove) {
    // A failed rename, then its clean-up failing as well, and every other
    // pair of neighbouring calls: whole files only, and the next run
    // removes whatever was left under a temporary name.
    HarnessFixture f;
    const CopyPath path = CopyPaths().front();
    const long calls = CountCalls(f, path);
    ASSERT_GT(calls, 20);
    std::vector<std::string> violations;
    int leftTemporary = 0;
    const long first = GetParam() == 0 ? 1 : calls / 2;
    const long last = GetParam() == 0 ? calls / 2 - 1 : calls - 1;
    for (long n = first; n <= last; ++n) {
        f.ResetTarget();
        auto settings = path.settings;
        settings["QUARNEL_FAULT_AT"] = std::to_string(n) + "," + std::to_string(n + 1);
        const FaultRun run = RunWithFaults(f.program, f.target, f.targets.path(), settings);
        const std::string what = "QUARNEL_FAULT_AT=" + std::to_string(n) + "," + std::to_string(n + 1);
        auto found = f.Check(run, true, false);
        for (const std::string& v : f.CheckTemporaries(leftTemporary))
            found.push_back(v);
        if (!found.empty())
            violations.push_back(Describe(path.name, what, found));
        const auto after = CleanRun(f, path);
        if (!after.empty())
            violations.push_back(Describe(path.name, what + ", then a clean run", after));
    }
    std::cout << last - first + 1
              << " runs with two neighbouring calls failed (EIO), each followed by a clean run; "
              << leftTemporary << " left a file under a temporary name" << std::endl;
    // The rename of each of the two replaced files, then its clean-up, come
    // at the end of the run.
    if (GetParam() == 1) {
        EXPECT_GE(leftTemporary, 2);
    }
    for (const std::string& v : violations)
        ADD_FAILURE() << v;
}

INSTANTIATE_TEST_SUITE_P(Halves, TwoFaults, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 0 ? std::string("FirstHalf") : std::string("SecondHalf");
                         });
