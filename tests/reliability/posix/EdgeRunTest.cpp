// The real installer program at the edges, on POSIX: long paths, a marker
// that is a link, package folders that cannot be listed, a copy killed part
// way. Each run is checked for its exit code and for what it leaves: nothing
// the user had is lost, no failure looks like success.
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "FaultFixtures.h"
#include "installer/engine/InstallJob.h"

using namespace faults;
using treefixtures::Contents;
using treefixtures::Exists;
using treefixtures::FolderOfLength;
using treefixtures::InstallFakeTool;
using treefixtures::Put;

namespace {

struct Fixture : FaultTest {
    void TestBody() override {}
};

std::size_t ListingOrderCount(const std::string& folder) {
    return treefixtures::ListingOrder(folder).size();
}

// Removes a tree that may be deeper than the system's path limit, which
// std::filesystem cannot walk.
void RemoveDeepTree(const std::string& path) {
    testsupport::RunProgram("/bin/rm", {"-rf", path});
}

} // namespace

TEST(EdgeRuns, LongPackageAndTargetFoldersKeepEveryRule) {
    // Package folder and target folder lengths (with the trailing separator)
    // that once turned the checks off.
    struct Case {
        std::size_t package, target;
    };
    for (const Case c : {Case{229, 240}, Case{249, 250}, Case{1200, 2000}}) {
        SCOPED_TRACE("package " + std::to_string(c.package) + ", target " + std::to_string(c.target));
        Fixture f;
        const std::string exeFolder = FolderOfLength(f.package.path(), c.package);
        const std::string program = exeFolder + "quarnel";
        fs::copy_file(f.program, program);
        Put(exeFolder + "Install.INI", "[Install]\nVersion=1.00\n");
        Put(exeFolder + "InstallList.txt", "ZORVA\n");
        Put(exeFolder + "SRC/Tavorin/Protocol/DB/PlcInfo.xml", "package database");
        Put(exeFolder + "SRC/Tavorin/Protocol/ZORVA/ZORVA.dlm", "driver");
        // A database file nested past 260 characters inside the package.
        const std::string nested = FolderOfLength(exeFolder + "SRC/Tavorin/", exeFolder.size() + 300);
        Put(nested + "PlcInfo.xml", "nested package database");
        std::string target = FolderOfLength(f.targets.path(), c.target);
        Put(target + "Protocol/DB/PlcInfo.xml", "target database");
        Put(target + "Protocol/DB/ja/PlcInfo.xml", "target database");
        InstallFakeTool(target);
        target.pop_back();
        f.target = target;

        EXPECT_EQ(testsupport::RunProgram(program, {"/p" + target}, f.targets.path()), 0);

        EXPECT_EQ(Contents(target + "/Protocol/DB/PlcInfo.xml"), "target database");
        EXPECT_EQ(Contents(target + "/Protocol/ZORVA/ZORVA.dlm"), "driver");
        EXPECT_FALSE(Exists(target + "/" + nested.substr(exeFolder.size() + 12) + "PlcInfo.xml"));
        const auto runs = f.ToolRuns();
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].arguments,
                  (std::vector<std::string>{target + "/Protocol", "-f", exeFolder + "InstallList.txt"}));
        EXPECT_TRUE(Exists(f.Marker()));
    }
}

TEST(EdgeRuns, MarkerIsMadeAnewAndNeverWrittenThroughALink) {
    for (const bool copyFails : {false, true}) {
        SCOPED_TRACE(copyFails ? "failed copy" : "successful copy");
        Fixture f;
        const std::string victim = f.targets / "admin-file.txt";
        Put(victim, "the administrator's own data");
        fs::create_directories(f.Target("Protocol"));
        fs::create_symlink(victim, f.Marker());
        if (copyFails)
            fs::permissions(f.Target("readme.txt"), fs::perms::all, fs::perm_options::remove);

        EXPECT_EQ(f.Install(), copyFails ? kCopyFailed : 0);

        EXPECT_EQ(Contents(victim), "the administrator's own data");
        std::error_code ec;
        EXPECT_FALSE(fs::is_symlink(f.Marker(), ec));
        // A failed copy is put back with the marker it had, made anew too.
        EXPECT_TRUE(Exists(f.Marker()));
        EXPECT_EQ(Contents(f.Marker()), "");
    }
}

TEST(EdgeRuns, PackageFolderThatCannotBeListedFailsTheRun) {
    struct Case {
        const char* what;
        bool tooDeep; // otherwise a folder at mode 000
    };
    for (const Case c : {Case{"unreadable folder", false}, Case{"folder past the path limit", true}}) {
        SCOPED_TRACE(c.what);
        Fixture f;
        Put(f.Marker(), "");
        std::vector<std::string> command = {f.program, "/p" + f.target};
        const std::string locked = f.package / "SRC/Tavorin/locked";
        if (c.tooDeep) {
            // Made one level at a time, below what any full path can name.
            fs::create_directories(locked);
            int fd = open(locked.c_str(), O_RDONLY | O_DIRECTORY);
            ASSERT_GE(fd, 0);
            for (std::size_t depth = locked.size(); depth <= PATH_MAX + 200; depth += 201) {
                const std::string name(200, 'z');
                ASSERT_EQ(mkdirat(fd, name.c_str(), 0755), 0);
                const int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
                close(fd);
                ASSERT_GE(next, 0);
                fd = next;
            }
            const int file = openat(fd, "deep.txt", O_WRONLY | O_CREAT, 0644);
            ASSERT_GE(file, 0);
            close(file);
            close(fd);
        } else {
            Put(locked + "/inside.txt", "inside");
            chmod(locked.c_str(), 0);
            // Root reads every folder; the run drops the capabilities that
            // let it, as an ordinary user has none of them.
            if (geteuid() == 0) {
                if (access("/usr/bin/setpriv", X_OK) != 0)
                    GTEST_SKIP() << "running as root without setpriv";
                command.insert(command.begin(),
                               {"/usr/bin/setpriv", "--bounding-set", "-dac_override,-dac_read_search"});
            }
        }

        const std::string program = command.front();
        command.erase(command.begin());
        EXPECT_EQ(testsupport::RunProgram(program, command, f.targets.path()), kCopyFailed);

        EXPECT_TRUE(Exists(f.Marker())) << "put back with the files";
        f.ExpectNothingLostOrTorn();
        chmod(locked.c_str(), 0755);
        RemoveDeepTree(locked);
    }
}

TEST(EdgeRuns, ListingThatFailsPartWayFailsTheRun) {
    Fixture f;
    Put(f.Marker(), "");
    for (int i = 0; i < 10; ++i)
        Put(f.package / ("SRC/Tavorin/Broken/f" + std::to_string(i) + ".txt"), "f");
    // An ASan build wants its runtime loaded first; the shim does not mind.
    const char* asan = std::getenv("ASAN_OPTIONS");
    testsupport::ScopedEnv asanOptions("ASAN_OPTIONS",
                                       std::string(asan ? asan : "") + ":verify_asan_link_order=0");
    testsupport::ScopedEnv preload("LD_PRELOAD", std::string(BREAK_LISTING_LIBRARY));
    testsupport::ScopedEnv mark("QUARNEL_BREAK_LISTING", std::string("Tavorin/Broken"));

    EXPECT_EQ(f.Install(), kCopyFailed);

    // What was copied before the listing broke is taken back.
    EXPECT_TRUE(Exists(f.Marker()));
    EXPECT_FALSE(Exists(f.Target("Broken")));
    EXPECT_LT(ListingOrderCount(f.Target("Broken/")), 10u);
}

namespace {

// The installer started by hand, so that the test can signal it.
struct RunningInstaller {
    RunningInstaller(const std::string& program, const std::string& folder,
                     const std::string& workingFolder) {
        pid = fork();
        if (pid == 0) {
            if (chdir(workingFolder.c_str()) != 0)
                _exit(127);
            execl(program.c_str(), program.c_str(), ("/p" + folder).c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~RunningInstaller() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    // True when the installer holds a regular file below `folder` open (it
    // may hold several: copies waiting for their names).
    bool HoldsFileBelow(const std::string& folder) const {
        const std::string fds = "/proc/" + std::to_string(pid) + "/fd/";
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(fds, ec)) {
            const std::string link = fs::read_symlink(entry.path(), ec).string();
            struct stat st {};
            if (!ec && link.compare(0, folder.size(), folder) == 0 && stat(entry.path().c_str(), &st) == 0 &&
                S_ISREG(st.st_mode))
                return true;
        }
        return false;
    }
    pid_t pid = -1;
};

} // namespace

TEST(EdgeRuns, CopyKilledPartWayLeavesNoTemporaryFileAndNoMarker) {
    // Large package files keep the copy busy long enough to see it hold a
    // file below the target; then the installer is killed. (A package
    // holds regular files only: a FIFO would be refused before any copy.)
    for (const int signal : {SIGKILL, SIGTERM}) {
        SCOPED_TRACE(signal == SIGKILL ? "SIGKILL" : "SIGTERM");
        Fixture f;
        Put(f.Marker(), ""); // an earlier run's success
        const std::string block(1 << 20, 'h');
        std::vector<std::string> large;
        for (int n = 0; n < 6; ++n) {
            large.push_back(f.package / ("SRC/Tavorin/Protocol/ZORVA/stream" + std::to_string(n) + ".bin"));
            std::FILE* file = std::fopen(large.back().c_str(), "wb");
            ASSERT_NE(file, nullptr);
            for (int i = 0; i < 64; ++i)
                ASSERT_EQ(std::fwrite(block.data(), 1, block.size(), file), block.size());
            ASSERT_EQ(std::fclose(file), 0);
        }

        RunningInstaller run(f.program, f.target, f.targets.path());
        ASSERT_GT(run.pid, 0);
        bool holding = false;
        for (int i = 0; i < 100000 && !holding; ++i) {
            holding = run.HoldsFileBelow(f.target);
            if (!holding)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ASSERT_TRUE(holding) << "the copy was never seen holding a file";
        EXPECT_FALSE(Exists(f.Marker())) << "the old marker is gone before the copy";

        kill(run.pid, signal);
        int status = 0;
        waitpid(run.pid, &status, 0);
        run.pid = -1;
        EXPECT_TRUE(WIFSIGNALED(status));

        EXPECT_FALSE(Exists(f.Marker()));
        f.ExpectNothingLostOrTorn(); // no temporary file, nothing torn

        for (const std::string& path : large)
            unlink(path.c_str());
        EXPECT_EQ(f.Install(), 0);
        f.ExpectInstalled();
    }
}

TEST(EdgeRuns, LaterRunRemovesStaleTemporaryFilesOfOursOnly) {
    // What a copy killed on a file system without unnamed files leaves, what
    // a copy still running holds (locked), and names that only look alike.
    Fixture f;
    const std::string stale = f.Target("Protocol/ZORVA/.quarnel-copy-AbC123");
    const std::string staleTop = f.Target(".quarnel-copy-x1y2z3");
    const std::string held = f.Target(".quarnel-copy-HELD42");
    const std::string userShort = f.Target(".quarnel-copy-1");
    const std::string userOther = f.Target("Projects/.quarnel-copy-AbC123");
    for (const auto& path : {stale, staleTop, held, userShort, userOther})
        Put(path, std::string(100, 't'));
    const int lock = open(held.c_str(), O_RDONLY);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(flock(lock, LOCK_EX), 0);

    EXPECT_EQ(f.Install(), 0);

    close(lock);
    EXPECT_FALSE(Exists(stale));
    EXPECT_FALSE(Exists(staleTop));
    EXPECT_TRUE(Exists(held));
    EXPECT_TRUE(Exists(userShort));
    EXPECT_TRUE(Exists(userOther)) << "a folder the package does not reach is not walked";
}
