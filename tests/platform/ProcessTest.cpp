// Child processes: the command line as the child receives it, its exit code,
// and "still running" told apart from any code, on both sides.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "ProcessTestChild.h"
#include "platform/Process.h"
#include "support/Fixtures.h"

namespace {

using platform::ChildProcess;
using platform::SplitCommandLine;
using processtest::ChildProgram;
using processtest::Quoted;
using processtest::WaitForExit;
using Args = std::vector<std::string>;

TEST(SplitCommandLine, FollowsTheWindowsRules) {
    struct Case {
        const char* line;
        Args expected;
    };
    const Case cases[] = {
        {R"("C:\Host\Kelvost.exe" "C:\Host\Protocol" -f "D:\Pkg\InstallList.txt")",
         {R"(C:\Host\Kelvost.exe)", R"(C:\Host\Protocol)", "-f", R"(D:\Pkg\InstallList.txt)"}},
        {R"("C:\Host\Kelvost.exe" "C:\Host\Protocol" -Rebuild)",
         {R"(C:\Host\Kelvost.exe)", R"(C:\Host\Protocol)", "-Rebuild"}},
        {"prog  a\tb   c ", {"prog", "a", "b", "c"}},
        {R"(prog "a b" c"d e"f)", {"prog", "a b", "cd ef"}},
        {R"(prog a\\b a\\\\"b c" a\\\"b)", {"prog", R"(a\\b)", R"(a\\b c)", R"(a\"b)"}},
        {R"(prog "C:\dir\\" next)", {"prog", R"(C:\dir\)", "next"}},
        {R"(prog "" x "")", {"prog", "", "x", ""}},
        {R"(prog "unclosed quote)", {"prog", "unclosed quote"}},
        // The program name knows no backslash rule and ends at its closing quote.
        {R"("C:\dir\"rest of it)", {R"(C:\dir\)", "rest", "of", "it"}},
        {R"(C:\a"b c)", {R"(C:\a"b)", "c"}},
        {"   \t ", {}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitCommandLine(c.line), c.expected) << c.line;
}

TEST(QuoteArgument, QuotedArgumentsSplitBackUnchanged) {
    struct Case {
        std::string argument;
        std::string quoted;
    };
    const Case cases[] = {
        {"plain", R"("plain")"},
        {"", R"("")"},
        {"two words", R"("two words")"},
        {"a\tb", "\"a\tb\""},
        {R"(say "hi")", R"("say \"hi\"")"},
        {R"(")", R"("\"")"},
        {R"("")", R"("\"\"")"},
        {R"(a\"b)", R"("a\\\"b")"},         // a backslash before a quote: doubled, and one for the quote
        {R"(a\\"b)", R"("a\\\\\"b")"},      // two before a quote
        {R"(C:\dir\)", R"("C:\dir\\")"},    // before the closing quote: doubled
        {R"(C:\dir\\)", R"("C:\dir\\\\")"}, // two before the closing quote
        {R"(\\server\share)", R"("\\server\share")"}, // elsewhere: as they are
        {R"(a\b c)", R"("a\b c")"},
    };
    Args arguments;
    for (const Case& c : cases) {
        EXPECT_EQ(platform::QuoteArgument(c.argument), c.quoted) << c.argument;
        const Args split = SplitCommandLine("tool " + platform::QuoteArgument(c.argument));
        EXPECT_EQ(split, (Args{"tool", c.argument})) << c.argument;
        arguments.push_back(c.argument);
    }
    // All at once, after a program path with blanks and backslashes.
    const std::string program = R"(C:\Host Folder\Kelvost.exe)";
    Args expected{program};
    expected.insert(expected.end(), arguments.begin(), arguments.end());
    EXPECT_EQ(SplitCommandLine(platform::JoinCommandLine(program, arguments)), expected);
    EXPECT_EQ(platform::JoinCommandLine(program, {}), "\"" + program + "\"");
}

TEST(ChildProcess, ReadsTheChildsExitCode) {
    for (std::uint32_t expected : {0u, 1u, 42u}) {
        ChildProcess child;
        ASSERT_TRUE(
            child.Start(ChildProgram(), Quoted(ChildProgram()) + " exit " + std::to_string(expected)));
        std::uint32_t code = 12345;
        ASSERT_TRUE(WaitForExit(child, code));
        EXPECT_EQ(code, expected);
        // Once ended, the code stays readable.
        ASSERT_EQ(child.Poll(code), platform::ChildState::Ended);
        EXPECT_EQ(code, expected);
    }
}

TEST(ChildProcess, StillRunningIsToldApartFromTheExitCode) {
    testsupport::TempFolder folder;
    const std::string go = folder / "go";
    ChildProcess child;
    ASSERT_TRUE(child.Start(ChildProgram(), Quoted(ChildProgram()) + " wait-for " + Quoted(go) + " 7"));
    for (int i = 0; i < 3; ++i) {
        std::uint32_t code = 12345;
        ASSERT_EQ(child.Poll(code), platform::ChildState::Running);
        EXPECT_EQ(code, 12345u); // no exit code yet
        platform::SleepMilliseconds(20);
    }
    testsupport::WriteFile(go, "");
    std::uint32_t code = 0;
    ASSERT_TRUE(WaitForExit(child, code));
    EXPECT_EQ(code, 7u);
}

// The rebuild tool's command lines, run on a file named Kelvost.exe in a
// folder with blanks: the child gets the arguments that the Windows rules
// give, and this process's working folder.
TEST(ChildProcess, TheChildGetsTheCommandLinesArguments) {
    testsupport::TempFolder folder;
    const std::string tool = folder / "Host Folder/Kelvost.exe";
    std::filesystem::create_directories(folder / "Host Folder");
    std::filesystem::copy_file(ChildProgram(), tool);
    const std::string record = folder / "arguments.txt";
    testsupport::ScopedEnv recording("QUARNEL_CHILD_RECORD", record);
    const std::string protocol = folder / "Host Folder/Protocol";
    const std::string list = folder / "Package Folder/InstallList.txt";

    struct Case {
        std::string tail;
        Args expected;
    };
    const Case cases[] = {
        {Quoted(protocol) + " -f " + Quoted(list), {protocol, "-f", list}},
        {Quoted(protocol) + " -Rebuild", {protocol, "-Rebuild"}},
        {R"(a\\b a\\\\"b c" a\\\"b "" end)", {R"(a\\b)", R"(a\\b c)", R"(a\"b)", "", "end"}},
        // As QuoteArgument quotes them.
        {platform::JoinCommandLine("x", {"two words", R"(say "hi")", R"(C:\dir\)", "", R"(a\\"b)"}).substr(4),
         {"two words", R"(say "hi")", R"(C:\dir\)", "", R"(a\\"b)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tail);
        std::filesystem::remove(record);
        const std::string commandLine = Quoted(tool) + " " + c.tail;
        ChildProcess child;
        ASSERT_TRUE(child.Start(tool, commandLine));
        std::uint32_t code = 1;
        ASSERT_TRUE(WaitForExit(child, code));
        EXPECT_EQ(code, 0u);
        auto text = testsupport::ReadFile(record);
        ASSERT_TRUE(text);
        Args lines;
        for (std::size_t start = 0, end; (end = text->find('\n', start)) != std::string::npos;
             start = end + 1)
            lines.push_back(text->substr(start, end - start));
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), std::filesystem::current_path().string());
        Args received(lines.begin() + 1, lines.end());
        EXPECT_EQ(received, c.expected);
        Args split = SplitCommandLine(commandLine);
        EXPECT_EQ(Args(split.begin() + 1, split.end()), received);
    }
}

TEST(ChildProcess, AProgramThatIsNotThereDoesNotStart) {
    testsupport::TempFolder folder;
    ChildProcess child;
    EXPECT_FALSE(child.Start(folder / "Missing/Kelvost.exe",
                             Quoted(folder / "Missing/Kelvost.exe") + " \"x\" -Rebuild"));
    std::uint32_t code = 0;
    EXPECT_EQ(child.Poll(code), platform::ChildState::Unreadable);
    ChildProcess never;
    EXPECT_EQ(never.Poll(code), platform::ChildState::Unreadable);
}

// The program is the one named apart from the command line: the first word
// of the command line is only what the program is told its name is, even
// when it names another program ("Host.exe" beside "Host Folder", as
// "C:\Program.exe" beside "C:\Program Files").
TEST(ChildProcess, StartsTheProgramNamedAsTheApplication) {
    testsupport::TempFolder folder;
    std::filesystem::create_directories(folder / "Host Folder");
    const std::string tool = folder / "Host Folder/Kelvost.exe";
    const std::string planted = folder / "Host.exe";
    std::filesystem::copy_file(ChildProgram(), tool);
    std::filesystem::copy_file(ChildProgram(), planted);
    const std::string where = folder / "where.txt";
    for (const std::string& commandLine :
         {Quoted(tool) + " where " + Quoted(where), "Kelvost.exe where " + Quoted(where),
          Quoted(planted) + " where " + Quoted(where)}) {
        SCOPED_TRACE(commandLine);
        std::filesystem::remove(where);
        ChildProcess child;
        ASSERT_TRUE(child.Start(tool, commandLine));
        std::uint32_t code = 1;
        ASSERT_TRUE(WaitForExit(child, code));
        EXPECT_EQ(code, 0u);
        EXPECT_EQ(testsupport::ReadFile(where).value_or("(none)"), tool);
    }
}

// A program that would have to be searched for (current folder, PATH) is
// never started.
TEST(ChildProcess, AProgramWithoutAFullPathDoesNotStart) {
    testsupport::TempFolder folder;
    std::filesystem::copy_file(ChildProgram(), folder / "Kelvost.exe");
    testsupport::ScopedEnv path("PATH", folder.path());
    for (const std::string& application :
         {std::string("Kelvost.exe"), std::string("./Kelvost.exe"), std::string("Kelvost"), std::string()}) {
        SCOPED_TRACE(application);
        ChildProcess child;
        EXPECT_FALSE(child.Start(application, "Kelvost.exe exit 0"));
        std::uint32_t code = 0;
        EXPECT_EQ(child.Poll(code), platform::ChildState::Unreadable);
    }
}

} // namespace
