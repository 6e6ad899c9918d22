// Where the POSIX instance lock lives, and the folders it refuses to use.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Instance.h"
#include "support/Fixtures.h"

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
    std::filesystem::create_directory(runtime);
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

} // namespace
