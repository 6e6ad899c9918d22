// The single-instance lock file that a killed dialog-mode instance leaves
// behind does not keep the next instance out. The instance is the real
// program, run in a terminal made by tmux, so that its dialog stays up.
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "FaultFixtures.h"
#include "installer/startup/QuarnelMain.h"
#include "platform/Instance.h"

using namespace faults;

namespace {

std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        pclose(pipe);
    }
    return out;
}

// True while some process holds an flock on the file with inode `inode`.
bool FlockHeld(ino_t inode) {
    std::ifstream locks("/proc/locks");
    std::string line;
    const std::string needle = ":" + std::to_string(inode) + " ";
    while (std::getline(locks, line))
        if (line.find("FLOCK") != std::string::npos && line.find(needle) != std::string::npos)
            return true;
    return false;
}

// The one file in `folder`, or "".
std::string OnlyFile(const std::string& folder) {
    std::string found;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ec))
        if (entry.is_regular_file(ec))
            found = entry.path().string();
    return found;
}

} // namespace

TEST_F(FaultTest, LockFileOfAKilledInstanceDoesNotKeepTheNextOneOut) {
    if (Shell("tmux -V 2>/dev/null").empty())
        GTEST_SKIP() << "tmux is not installed";
    const std::string runtime = targets / "runtime";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    testsupport::ScopedEnv runtimeEnv("XDG_RUNTIME_DIR", runtime);
    const std::string socket = "quarnel-stale-lock-" + std::to_string(getpid());

    // No application section: the dialog comes up with its "nothing found"
    // message and waits for the user.
    Shell("tmux -L " + socket + " new-session -d -x 120 -y 40 \"exec env XDG_RUNTIME_DIR='" + runtime +
          "' LANG=C.UTF-8 '" + program + "'\"");
    struct KillServer {
        std::string socket;
        ~KillServer() { Shell("tmux -L " + socket + " kill-server 2>/dev/null"); }
    } killServer{socket};
    const pid_t pid =
        std::atoi(Shell("tmux -L " + socket + " list-panes -F '#{pane_pid}' 2>/dev/null").c_str());

    std::string lockFile;
    struct stat info {};
    bool held = false;
    for (int i = 0; i < 1000 && pid > 0 && kill(pid, 0) == 0 && !held; ++i) {
        lockFile = OnlyFile(runtime);
        held = !lockFile.empty() && stat(lockFile.c_str(), &info) == 0 && FlockHeld(info.st_ino);
        if (!held)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The program ends at once when this build has no dialog to show.
    if (!held && (pid <= 0 || kill(pid, 0) != 0))
        GTEST_SKIP() << "the program ended before its dialog came up";
    ASSERT_TRUE(held) << "the instance never took its lock";
    {
        platform::InstanceLock second;
        EXPECT_EQ(second.Acquire(kInstanceName), platform::InstanceLock::Result::AlreadyRunning);
    }

    ASSERT_EQ(kill(pid, SIGKILL), 0);
    for (int i = 0; i < 1000 && FlockHeld(info.st_ino); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));

    EXPECT_TRUE(treefixtures::Exists(lockFile)) << "the killed instance left no lock file";
    platform::InstanceLock next;
    EXPECT_EQ(next.Acquire(kInstanceName), platform::InstanceLock::Result::Acquired);
}
