// The shared special folders of a Windows system (as Wine sets them up).
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Shell.h"

namespace {

using platform::SpecialFolder;
using platform::SpecialFolderPath;

// Checks where the system keeps its shared folders, and how a browser command is split into a
// program and the command line to start it with. The folder checks accept whatever location the
// system reports and test only its form and existence; the splitting is tested on text alone,
// through a table.
TEST(SpecialFolderPath, NamesTheTwoSharedFoldersOfTheSystem) {
    const std::string documents = SpecialFolderPath(SpecialFolder::CommonDocuments);
    const std::string appData = SpecialFolderPath(SpecialFolder::CommonAppData);
    for (const std::string& folder : {documents, appData}) {
        SCOPED_TRACE(folder);
        // Has to end the test: back() is undefined on an empty string, and compare(1, ...) would
        // throw.
        ASSERT_FALSE(folder.empty());
        EXPECT_TRUE(std::filesystem::is_directory(folder));
        EXPECT_NE(folder.back(), '\\');
        // Starts at index 1, so that any drive letter passes.
        EXPECT_EQ(folder.compare(1, 2, ":\\"), 0) << "a full path with a drive";
    }
    EXPECT_NE(documents, appData);
}

// The program of a registered browser command and the command line it is
// started with, the program always in quotes.
TEST(SplitBrowserCommand, FindsTheProgramWithBlanksInItsPath) {
    struct Case {
        std::string command;
        std::string program; // empty: refused
        std::string commandLine;
    };
    // Unquoted, the program ends at the first ".exe" in any case that a blank follows:
    // "C:\Tools.exe Folder\b.exe" gives "C:\Tools.exe", and "browser.exe.lnk" is refused. Programs
    // without a full path are refused, quoted or not. What follows the program is kept exactly,
    // even two blanks.
    const Case cases[] = {
        {R"(C:\Program Files\Web Browser\browser.exe -url "http://x/")",
         R"(C:\Program Files\Web Browser\browser.exe)",
         R"("C:\Program Files\Web Browser\browser.exe" -url "http://x/")"},
        {R"("C:\Program Files\Web Browser\browser.exe" -url "http://x/")",
         R"(C:\Program Files\Web Browser\browser.exe)",
         R"("C:\Program Files\Web Browser\browser.exe" -url "http://x/")"},
        {R"(C:\Browser\BROWSER.EXE  "http://x/")", R"(C:\Browser\BROWSER.EXE)",
         R"("C:\Browser\BROWSER.EXE"  "http://x/")"},
        {R"(C:\Tools.exe Folder\b.exe "http://x/")", R"(C:\Tools.exe)",
         R"("C:\Tools.exe" Folder\b.exe "http://x/")"},
        {R"(\\server\share\browser.exe "http://x/")", R"(\\server\share\browser.exe)",
         R"("\\server\share\browser.exe" "http://x/")"},
        {R"(browser.exe "http://x/")", "", ""},
        {R"("browser.exe" "http://x/")", "", ""},
        {R"(C:\Program Files\Web Browser\browser "http://x/")", "", ""},
        {R"("C:\Program Files\Web Browser\browser.exe -url "http://x/")", "", ""},
        {R"(C:\Browser\browser.exe.lnk "http://x/")", "", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        std::string program = "untouched", commandLine = "untouched";
        const bool split = platform::SplitBrowserCommand(c.command, program, commandLine);
        EXPECT_EQ(split, !c.program.empty());
        // After a refusal the outputs are not looked at, so callers cannot rely on their contents
        // from this test.
        if (split) {
            EXPECT_EQ(program, c.program);
            EXPECT_EQ(commandLine, c.commandLine);
        }
    }
}

} // namespace
