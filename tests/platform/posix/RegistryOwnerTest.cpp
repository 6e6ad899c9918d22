// Run as root, the registry file decides which folders the installer writes
// into and which tools it runs: one that another user owns or could change
// or replace is not read, and standard error says why.
#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Registry.h"
#include "support/Fixtures.h"
#include "support/posix/OtherUser.h"

namespace {

constexpr const char* kUninstall = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

const std::string kRegistry =
    "REGEDIT4\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Editor]\n"
    "\"DisplayName\"=\"Tavorin\"\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\"
    "Uninstall\\Editor]\n"
    "\"DisplayName\"=\"Tavorin\"\n";

// Opens the Uninstall key through the file `path`; standard error is kept.
bool OpensUninstall(const std::string& path, std::string& errors) {
    testsupport::ScopedEnv registry("QUARNEL_REGISTRY", path);
    testing::internal::CaptureStderr();
    platform::RegistryKey key;
    const bool opened = key.OpenMachineKey(kUninstall);
    errors = testing::internal::GetCapturedStderr();
    return opened;
}

TEST(RegistryOwner, AsRootAFileThatOthersCanChangeIsNotRead) {
    if (!testsupport::CanRunAsOtherUser())
        GTEST_SKIP() << "needs root and setpriv";
    struct Case {
        const char* what;
        std::function<std::string(testsupport::TempFolder&)> prepare; // the file's path
        std::string reason;                                           // empty: read
    };
    const Case cases[] = {
        {"root's file in root's folder",
         [](testsupport::TempFolder& t) {
             testsupport::WriteFile(t / "conf/system.reg", kRegistry);
             return t / "conf/system.reg";
         },
         ""},
        {"a file that nobody wrote into a folder open to all",
         [](testsupport::TempFolder& t) {
             std::filesystem::create_directories(t / "drop");
             chmod((t / "drop").c_str(), 01777);
             const std::string file = t / "drop/system.reg";
             EXPECT_EQ(
                 testsupport::RunAsNobody({"/bin/sh", "-c", "printf '%s' \"$1\" > \"$0\"", file, kRegistry}),
                 0);
             return file;
         },
         "belongs to nobody (uid 65534), not to root"},
        {"root's file that its group may write",
         [](testsupport::TempFolder& t) {
             testsupport::WriteFile(t / "conf/system.reg", kRegistry);
             chmod((t / "conf/system.reg").c_str(), 0664);
             return t / "conf/system.reg";
         },
         "can be written by its group (mode 0664)"},
        {"root's file in nobody's folder (nobody may replace it)",
         [](testsupport::TempFolder& t) {
             testsupport::WriteFile(t / "home/system.reg", kRegistry);
             EXPECT_EQ(chown((t / "home").c_str(), testsupport::kNobodyUid, testsupport::kNobodyGid), 0)
                 << std::strerror(errno);
             return t / "home/system.reg";
         },
         "home belongs to nobody"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempFolder temp;
        const std::string path = c.prepare(temp);
        std::string errors;
        if (c.reason.empty()) {
            EXPECT_TRUE(OpensUninstall(path, errors));
            EXPECT_EQ(errors, "");
            continue;
        }
        EXPECT_FALSE(OpensUninstall(path, errors)) << "the discovery finds nothing";
        EXPECT_NE(errors.find("quarnel: the registry file " + path + " is not read: "), std::string::npos)
            << errors;
        EXPECT_NE(errors.find(c.reason), std::string::npos) << errors;
    }
}

// Handing a file read before to another user is seen at the next read, though
// its size and time stay the same; the refusal is told once.
TEST(RegistryOwner, AFileGivenAwayIsNoLongerRead) {
    if (geteuid() != 0)
        GTEST_SKIP() << "giving a file away needs root";
    testsupport::TempFolder temp;
    const std::string path = temp / "system.reg";
    testsupport::WriteFile(path, kRegistry);
    std::string errors;
    ASSERT_TRUE(OpensUninstall(path, errors));
    ASSERT_EQ(chown(path.c_str(), testsupport::kNobodyUid, testsupport::kNobodyGid), 0);
    EXPECT_FALSE(OpensUninstall(path, errors));
    EXPECT_NE(errors.find("belongs to nobody"), std::string::npos) << errors;
    EXPECT_FALSE(OpensUninstall(path, errors));
    EXPECT_EQ(errors, "");
}

} // namespace
