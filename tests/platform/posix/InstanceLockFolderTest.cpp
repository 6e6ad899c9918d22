// Where the POSIX instance lock lives, and the folders it refuses to use.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Instance.h"
#include "support/Fixtures.h"
#include "support/posix/OtherUser.h"

namespace {

using platform::InstanceLock;
using Result = InstanceLock::Result;

const std::string kName = "QuarnelTest_FolderLock";

class InstanceLockFolder : public ::testing::Test {
protected:
    testsupport::TempFolder temp;
    testsupport::ScopedEnv noRuntime{"XDG_RUNTIME_DIR", std::nullopt};
    testsupport::ScopedEnv tmpdir{"TMPDIR", temp.path()};
    std::string lockFolder = temp.path() + "quarnel-" + std::to_string(geteuid());
};

TEST_F(InstanceLockFolder, MakesAPrivateFolderUnderTmpdir) {
    InstanceLock lock;
    ASSERT_EQ(lock.Acquire(kName), Result::Acquired);
    struct stat info;
    ASSERT_EQ(lstat(lockFolder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(info.st_uid, geteuid());
    EXPECT_TRUE(std::filesystem::is_regular_file(lockFolder + "/" + kName + ".lock"));
}

TEST_F(InstanceLockFolder, UsesTheRuntimeFolderWhenThereIsOne) {
    const std::string runtime = temp / "run";
    ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
    testsupport::ScopedEnv withRuntime("XDG_RUNTIME_DIR", runtime);
    InstanceLock lock;
    ASSERT_EQ(lock.Acquire(kName), Result::Acquired);
    EXPECT_TRUE(std::filesystem::is_regular_file(runtime + "/" + kName + ".lock"));
    EXPECT_FALSE(std::filesystem::exists(lockFolder));
}

// A folder or file that someone else could have put there: no lock, and the
// answer is Failed (the dialog runs), never "another instance".
TEST_F(InstanceLockFolder, RefusesWhatIsNotSafelyOurs) {
    struct Case {
        const char* what;
        std::function<void(const std::string& folder)> prepare;
        bool needsRoot = false;
        std::string name = kName;
    };
    const Case cases[] = {
        {"a folder open to others",
         [](const std::string& folder) {
             mkdir(folder.c_str(), 0700);
             chmod(folder.c_str(), 0755);
         },
         false},
        {"a symbolic link to a private folder",
         [](const std::string& folder) {
             mkdir((folder + ".real").c_str(), 0700);
             ASSERT_EQ(symlink((folder + ".real").c_str(), folder.c_str()), 0);
         },
         false},
        {"a plain file in the folder's place",
         [](const std::string& folder) { testsupport::WriteFile(folder, ""); }, false},
        {"a lock file that is a symbolic link",
         [](const std::string& folder) {
             mkdir(folder.c_str(), 0700);
             testsupport::WriteFile(folder + ".target", "");
             ASSERT_EQ(symlink((folder + ".target").c_str(), (folder + "/" + kName + ".lock").c_str()), 0);
         },
         false},
        {"another user's folder",
         [](const std::string& folder) {
             mkdir(folder.c_str(), 0700);
             ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
         },
         true},
        {"a name with a slash", [](const std::string&) {}, false, "../" + kName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsRoot && geteuid() != 0)
            continue; // only root can give a folder away
        testsupport::TempFolder base;
        testsupport::ScopedEnv caseTmpdir("TMPDIR", base.path());
        const std::string folder = base.path() + "quarnel-" + std::to_string(geteuid());
        c.prepare(folder);
        InstanceLock lock;
        EXPECT_EQ(lock.Acquire(c.name), Result::Failed);
    }
}

// A runtime folder that is not this user's alone is passed over for the
// private folder under TMPDIR: another user's folder holding that user's
// lock (which would keep root's dialog from starting), one that others may
// enter or write, a link. The lock is taken, not refused.
TEST_F(InstanceLockFolder, PassesOverARuntimeFolderThatIsNotPrivate) {
    struct Case {
        const char* what;
        std::function<void(const std::string& runtime)> prepare;
        bool needsOtherUser = false;
    };
    const Case cases[] = {
        {"another user's folder with a lock held in it",
         [](const std::string& runtime) {
             // nobody makes the folder and the lock file in a folder where anyone may.
             ASSERT_EQ(chmod(std::filesystem::path(runtime).parent_path().c_str(), 01777), 0);
             ASSERT_EQ(testsupport::RunAsNobody(
                           {"/bin/sh", "-c", "mkdir -m 700 \"$0\" && : > \"$0/$1.lock\"", runtime, kName}),
                       0);
         },
         true},
        {"this user's folder open to others",
         [](const std::string& runtime) { mkdir(runtime.c_str(), 0755); }},
        {"this user's folder writable by its group",
         [](const std::string& runtime) {
             mkdir(runtime.c_str(), 0700);
             chmod(runtime.c_str(), 0770);
         }},
        {"a link to a private folder",
         [](const std::string& runtime) {
             mkdir((runtime + ".real").c_str(), 0700);
             ASSERT_EQ(symlink((runtime + ".real").c_str(), runtime.c_str()), 0);
         }},
        {"a file", [](const std::string& runtime) { testsupport::WriteFile(runtime, ""); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsOtherUser && !testsupport::CanRunAsOtherUser())
            continue; // only root can act as another user
        testsupport::TempFolder base;
        testsupport::ScopedEnv caseTmpdir("TMPDIR", base / "tmp");
        ASSERT_TRUE(std::filesystem::create_directory(base / "tmp"));
        ASSERT_TRUE(std::filesystem::create_directory(base / "users"));
        const std::string runtime = base / "users/run";
        c.prepare(runtime);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        testsupport::ScopedEnv withRuntime("XDG_RUNTIME_DIR", runtime);
        // The planted lock file, when there is one, is held by its owner's side.
        const std::string planted = runtime + "/" + kName + ".lock";
        int held = open(planted.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (held >= 0) {
            ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
        }
        InstanceLock lock;
        EXPECT_EQ(lock.Acquire(kName), Result::Acquired);
        const std::string own = base / ("tmp/quarnel-" + std::to_string(geteuid()));
        EXPECT_TRUE(std::filesystem::is_regular_file(own + "/" + kName + ".lock"));
        if (held >= 0)
            close(held);
    }
}

} // namespace
