// Special folders and opening an address on POSIX, with stand-in programs for
// xdg-open and the browser found through PATH.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Process.h"
#include "platform/Shell.h"
#include "support/Fixtures.h"

namespace {

using platform::SpecialFolder;
using platform::SpecialFolderPath;

TEST(SpecialFolderPath, ComesFromTheEnvironmentOrTheDefaults) {
    struct Case {
        std::optional<std::string> documents, appData;
        std::string expectedDocuments, expectedAppData;
    };
    const Case cases[] = {
        {"/data/Public Documents", "/data/ProgramData", "/data/Public Documents", "/data/ProgramData"},
        {"/data/docs/", "/data/app//", "/data/docs", "/data/app"},
        {std::nullopt, std::nullopt, "/srv/quarnel/documents", "/srv/quarnel/appdata"},
        {"", "", "", ""}, // set and empty: there is no such folder
        {"/", std::nullopt, "/", "/srv/quarnel/appdata"},
    };
    for (const Case& c : cases) {
        testsupport::ScopedEnv documents("QUARNEL_COMMON_DOCUMENTS", c.documents);
        testsupport::ScopedEnv appData("QUARNEL_COMMON_APPDATA", c.appData);
        EXPECT_EQ(SpecialFolderPath(SpecialFolder::CommonDocuments), c.expectedDocuments);
        EXPECT_EQ(SpecialFolderPath(SpecialFolder::CommonAppData), c.expectedAppData);
    }
}

// A folder on PATH with stand-ins that write their arguments, one a line,
// to a file beside them and exit with a chosen code.
// Run as root, the openers run as the user who started the run through
// sudo: here nobody, for whom the stand-ins' folder is open.
class OpenAddress : public ::testing::Test {
protected:
    testsupport::TempFolder folder;
    std::string bin = folder / "bin";
    testsupport::ScopedEnv path{"PATH", bin};
    testsupport::ScopedEnv browser{"BROWSER", std::nullopt};
    bool root = geteuid() == 0;
    testsupport::ScopedEnv sudoUid{"SUDO_UID", root ? std::optional<std::string>("65534") : std::nullopt};
    testsupport::ScopedEnv sudoGid{"SUDO_GID", root ? std::optional<std::string>("65534") : std::nullopt};
    testsupport::ScopedEnv pkexecUid{"PKEXEC_UID", std::nullopt};

    void MakeBin() {
        std::filesystem::create_directories(bin);
        chmod(bin.c_str(), root ? 0777 : 0755);
    }

    // A stand-in that records its arguments; a noisy one first writes to its
    // standard output and error, as browsers do.
    void AddProgram(const std::string& name, int exitCode, bool noisy = false) {
        MakeBin();
        const std::string file = bin + "/" + name;
        const std::string noise =
            noisy ? "echo \"" + name + " says\"; echo \"" + name + " warns\" >&2\n" : "";
        testsupport::WriteFile(file, "#!/bin/sh\n" + noise +
                                         "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + file +
                                         ".args.part\"\n/bin/mv \"" + file + ".args.part\" \"" + file +
                                         ".args\"\nexit " + std::to_string(exitCode) + "\n");
        chmod(file.c_str(), 0755);
    }

    // The arguments the stand-in `name` was started with, waiting for it a
    // while; nullopt when it never ran.
    std::optional<std::vector<std::string>> ArgumentsOf(const std::string& name,
                                                        std::uint32_t waitMs = 10000) {
        const std::string file = bin + "/" + name + ".args";
        const std::uint32_t start = platform::TickCount();
        while (!std::filesystem::exists(file)) {
            if (platform::TickCount() - start > waitMs)
                return std::nullopt;
            platform::SleepMilliseconds(5);
        }
        std::vector<std::string> lines;
        std::string text = testsupport::ReadFile(file).value_or("");
        for (std::size_t begin = 0, end; (end = text.find('\n', begin)) != std::string::npos; begin = end + 1)
            lines.push_back(text.substr(begin, end - begin));
        return lines;
    }
};

const std::string kAddress = "http://support.example.com/a b?x=\"1\";$(touch pwned)&y=`id`";

TEST_F(OpenAddress, XdgOpenGetsTheAddressAsItsOneArgument) {
    AddProgram("xdg-open", 0);
    AddProgram("browser", 0);
    testsupport::ScopedEnv withBrowser("BROWSER", "browser");
    EXPECT_GT(platform::OpenAddress(kAddress, 5), 32);
    EXPECT_EQ(ArgumentsOf("xdg-open"), std::vector<std::string>{kAddress});
    EXPECT_EQ(ArgumentsOf("browser", 200), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST_F(OpenAddress, FallsBackToTheBrowserVariable) {
    struct Case {
        const char* what;
        bool xdgOpenThere;
        std::string browserVariable;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"xdg-open fails; %s is the placeholder",
         true,
         "browser --new-window %s",
         {"--new-window", kAddress}},
        {"no xdg-open; the address is appended", false, "browser -private", {"-private", kAddress}},
        {"placeholder inside an argument, quoted program name",
         false,
         "\"" + folder.path() + "bin/browser\" --url=%s",
         {"--url=" + kAddress}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(bin);
        MakeBin();
        if (c.xdgOpenThere)
            AddProgram("xdg-open", 3);
        AddProgram("browser", 0);
        testsupport::ScopedEnv withBrowser("BROWSER", c.browserVariable);
        EXPECT_GT(platform::OpenAddress(kAddress, 5), 32);
        EXPECT_EQ(ArgumentsOf("browser"), c.expected);
    }
}

TEST_F(OpenAddress, FailsWhenNothingCanOpenIt) {
    MakeBin();
    AddProgram("xdg-open", 4);
    EXPECT_LE(platform::OpenAddress(kAddress, 5), 32) << "no BROWSER";
    testsupport::ScopedEnv missing("BROWSER", "no-such-browser %s");
    EXPECT_LE(platform::OpenAddress(kAddress, 5), 32) << "a BROWSER that is not there";
}

// The terminal dialog stays on the screen: what an opener writes goes nowhere.
TEST_F(OpenAddress, TheOpenersOutputDoesNotReachTheTerminal) {
    for (bool xdgOpenThere : {true, false}) {
        SCOPED_TRACE(xdgOpenThere ? "xdg-open" : "BROWSER");
        std::filesystem::remove_all(bin);
        MakeBin();
        if (xdgOpenThere)
            AddProgram("xdg-open", 0, true);
        AddProgram("browser", 0, true);
        testsupport::ScopedEnv withBrowser("BROWSER", "browser %s");
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int result = platform::OpenAddress(kAddress, 5);
        // A noisy opener writes before its arguments: once they are there,
        // whatever it wrote has landed.
        const bool ran = ArgumentsOf(xdgOpenThere ? "xdg-open" : "browser").has_value();
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_GT(result, 32);
        EXPECT_TRUE(ran);
        EXPECT_EQ(out, "");
        EXPECT_EQ(err, "");
    }
}

// Run as root, the opener runs as the user who started the installer through
// sudo or pkexec, with that user's groups and a clean environment.
TEST_F(OpenAddress, AsRootTheOpenerRunsAsTheInvokingUser) {
    if (!root)
        GTEST_SKIP() << "runs as root only";
    struct Case {
        const char* what;
        std::optional<std::string> sudoUid, sudoGid, pkexecUid;
    };
    const Case cases[] = {
        {"sudo", "65534", "65534", std::nullopt},
        {"pkexec: the group from the user's entry", std::nullopt, std::nullopt, "65534"},
    };
    testsupport::ScopedEnv secret("QUARNEL_TEST_SECRET", "root's");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::ScopedEnv uid("SUDO_UID", c.sudoUid), gid("SUDO_GID", c.sudoGid),
            pkexec("PKEXEC_UID", c.pkexecUid);
        std::filesystem::remove_all(bin);
        MakeBin();
        const std::string out = bin + "/who.txt";
        testsupport::WriteFile(
            bin + "/xdg-open",
            "#!/bin/sh\n{ /usr/bin/id -u; /usr/bin/id -g; /usr/bin/id -G; pwd; /usr/bin/env; } > '" + out +
                ".part'\n/bin/mv '" + out + ".part' '" + out + "'\n");
        chmod((bin + "/xdg-open").c_str(), 0755);
        EXPECT_GT(platform::OpenAddress(kAddress, 5), 32);
        const std::uint32_t start = platform::TickCount();
        while (!std::filesystem::exists(out) && platform::TickCount() - start < 10000)
            platform::SleepMilliseconds(5);
        const std::string who = testsupport::ReadFile(out).value_or("<not run>");
        EXPECT_EQ(who.rfind("65534\n65534\n65534\n", 0), 0u) << who;
        EXPECT_EQ(who.find("QUARNEL_TEST_SECRET"), std::string::npos) << who;
        EXPECT_EQ(who.find("SUDO_UID"), std::string::npos) << who;
        EXPECT_NE(who.find("\nUSER=nobody\n"), std::string::npos) << who;
        EXPECT_NE(who.find("\nPATH=" + bin + "\n"), std::string::npos) << who;
    }
}

// Run as root with no known user to open it as, nothing is started: the
// caller shows the address instead.
TEST_F(OpenAddress, AsRootWithoutAKnownUserNothingStarts) {
    if (!root)
        GTEST_SKIP() << "runs as root only";
    struct Case {
        const char* what;
        std::optional<std::string> sudoUid, pkexecUid;
    };
    const Case cases[] = {
        {"neither sudo nor pkexec", std::nullopt, std::nullopt},
        {"sudo from root", "0", std::nullopt},
        {"pkexec from root", std::nullopt, "0"},
        {"not a number", "65534x", std::nullopt},
        {"empty", "", ""},
        {"a user that is not there", "3999999", std::nullopt},
    };
    AddProgram("xdg-open", 0);
    AddProgram("browser", 0);
    testsupport::ScopedEnv withBrowser("BROWSER", "browser");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::ScopedEnv uid("SUDO_UID", c.sudoUid), gid("SUDO_GID", std::nullopt),
            pkexec("PKEXEC_UID", c.pkexecUid);
        EXPECT_EQ(platform::OpenAddress(kAddress, 5), platform::kAddressNotOpened);
    }
    EXPECT_EQ(ArgumentsOf("xdg-open", 200), std::nullopt);
    EXPECT_EQ(ArgumentsOf("browser", 200), std::nullopt);
}

} // namespace
