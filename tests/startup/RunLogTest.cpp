// End to end: the opt-in run log (QUARNEL_LOG) of the real installer
// program's /p runs.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/TreeFixtures.h"
#include "installer/engine/InstallJob.h"
#include "installer/log/JsonText.h"
#include "startup/ProgramPackage.h"
#include "support/RunProgram.h"

using namespace treefixtures;
using testsupport::ScopedEnv;
using testsupport::TempFolder;

namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool Has(const std::string& line, const std::string& part) {
    return line.find(part) != std::string::npos;
}

// The lines of one event.
std::vector<std::string> Events(const std::vector<std::string>& lines, const std::string& event) {
    std::vector<std::string> found;
    for (const std::string& line : lines)
        if (Has(line, "\"event\":\"" + event + "\""))
            found.push_back(line);
    return found;
}

struct RunLogTest : ::testing::Test, ProgramPackage {
    RunLogTest() : ProgramPackage("Editor 5") {
        Put(package / "SRC/Tavorin/Protocol/ZORVA/ZORVA.dlm", "driver", -2);
        Put(package / "SRC/Tavorin/readme.txt", "read me", -3);
        fs::create_directories(target + "/Protocol");
    }

    int RunSilent() const { return testsupport::RunProgram(program, {"/p" + target}); }

    TempFolder logs;
};

TEST_F(RunLogTest, AFailedCopyIsLoggedByNameWithTheSystemsReason) {
    const std::string readOnly = Target("Protocol/ZORVA/ZORVA.dlm");
    Put(readOnly, "installed driver", -10);
    fs::permissions(readOnly, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const std::string log = logs / "run.log";
    Put(log, "an earlier line\n");
    ScopedEnv env("QUARNEL_LOG", log);

    EXPECT_EQ(RunSilent(), kCopyFailed);

    const std::vector<std::string> lines = Lines(Contents(log));
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "an earlier line"); // appended, not replaced
    for (std::size_t i = 1; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].front(), '{') << lines[i];
        EXPECT_EQ(lines[i].back(), '}') << lines[i];
        EXPECT_TRUE(Has(lines[i], "{\"time\":\"20")) << lines[i];
    }
    const auto starts = Events(lines, "start");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_TRUE(Has(starts[0], "\"mode\":\"silent\"")) << starts[0];
    EXPECT_TRUE(Has(starts[0], "\"version\":\"1.00\"")) << starts[0];
    EXPECT_TRUE(Has(starts[0], "\"package\":" + JsonString(package.path()))) << starts[0];

    std::vector<std::string> failed;
    for (const std::string& line : Events(lines, "copy"))
        if (Has(line, "\"result\":\"failed\""))
            failed.push_back(line);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_TRUE(Has(failed[0], "\"destination\":" + JsonString(readOnly))) << failed[0];
    EXPECT_TRUE(Has(failed[0], "\"source\":" + JsonString(package / "SRC/Tavorin/Protocol/ZORVA/ZORVA.dlm")))
        << failed[0];
    EXPECT_TRUE(Has(failed[0], "\"error\":\"")) << failed[0];
    EXPECT_FALSE(Has(failed[0], "\"error\":\"\"")) << failed[0];

    const auto ends = Events(lines, "end");
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_TRUE(Has(ends[0], "\"exitCode\":3")) << ends[0];
    EXPECT_EQ(lines.back(), ends[0]);
}

TEST_F(RunLogTest, ASuccessfulRunLogsEveryCopy) {
    const std::string log = logs / "run.log";
    ScopedEnv env("QUARNEL_LOG", log);

    EXPECT_EQ(RunSilent(), 0);

    const std::vector<std::string> lines = Lines(Contents(log));
    const auto copies = Events(lines, "copy");
    ASSERT_EQ(copies.size(), 2u);
    for (const std::string& line : copies)
        EXPECT_TRUE(Has(line, "\"result\":\"copied\"")) << line;
    EXPECT_TRUE(Has(Events(lines, "end").at(0), "\"exitCode\":0"));
#ifndef _WIN32
    EXPECT_EQ(fs::status(log).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
#endif
}

// Unset, empty, or a log that cannot be opened: the run is the same and
// nothing is written anywhere.
TEST_F(RunLogTest, ALogThatCannotBeOpenedChangesNothing) {
    struct Case {
        const char* name;
        std::optional<std::string> value;
    };
    const std::string folderAsLog = logs / "a-folder";
    fs::create_directories(folderAsLog);
    std::vector<Case> cases = {{"unset", std::nullopt},
                               {"empty", std::string()},
                               {"a folder", folderAsLog},
                               {"in a missing folder", logs / "missing/run.log"}};
#ifndef _WIN32
    // A link planted at the log's name must not be followed.
    const std::string linkTarget = logs / "elsewhere.txt";
    Put(linkTarget, "untouched");
    fs::create_symlink(linkTarget, logs / "link.log");
    cases.push_back({"a symbolic link", logs / "link.log"});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(target);
        fs::create_directories(target + "/Protocol");
        ScopedEnv env("QUARNEL_LOG", c.value);
        EXPECT_EQ(RunSilent(), 0);
        EXPECT_EQ(Contents(Target("readme.txt")), "read me");
        EXPECT_TRUE(Exists(Marker()));
    }
    EXPECT_TRUE(fs::is_empty(folderAsLog));
    EXPECT_FALSE(fs::exists(logs / "missing"));
#ifndef _WIN32
    EXPECT_EQ(Contents(logs / "elsewhere.txt"), "untouched");
#endif
}

} // namespace

namespace {

// The rebuild tool's run: its command line and exit code.
TEST_F(RunLogTest, TheRebuildToolsRunIsLogged) {
    Put(package / "InstallList.txt", "ZORVA\n");
    InstallFakeTool(target);
    const std::string log = logs / "run.log";
    ScopedEnv env("QUARNEL_LOG", log);
    ScopedEnv code("FAKE_KELVOST_EXIT", std::string("7"));

    EXPECT_EQ(RunSilent(), 0); // the tool's outcome does not change a /p run's code

    auto tools = Events(Lines(Contents(log)), "tool");
    for (const std::string& line : Events(Lines(Contents(log)), "database"))
        tools.push_back(line); // the install operation writes it as "database"
    ASSERT_EQ(tools.size(), 1u);
    EXPECT_TRUE(Has(tools[0], "\"commandLine\":\"\\\"")) << tools[0];
    EXPECT_TRUE(Has(tools[0], " -Rebuild\",\"exitCode\":7,\"timedOut\":false}")) << tools[0];
}

} // namespace
