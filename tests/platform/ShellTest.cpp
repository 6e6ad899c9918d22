// The browser command that opening an address falls back to.
#include <gtest/gtest.h>

#include <filesystem>

#include "ProcessTestChild.h"
#include "platform/Shell.h"
#include "platform/Text.h"
#include "support/Fixtures.h"

namespace {

using platform::ComposeBrowserCommand;

const std::string kAddress = "http://support.example.com/driver?id=7&lang=en";

TEST(ComposeBrowserCommand, PutsTheAddressInQuotesWhereThePlaceholderWas) {
    struct Case {
        const char* what;
        std::string registered;
        std::string expected;
    };
    const std::string quoted = "\"" + kAddress + "\"";
    const Case cases[] = {
        {"quoted placeholder at the end", R"("C:\Program Files\Browser\browser.exe" -osint -url "%1")",
         R"("C:\Program Files\Browser\browser.exe" -osint -url  )" + quoted},
        {"everything after the placeholder is dropped", R"("C:\B\b.exe" "%1" --profile "x")",
         R"("C:\B\b.exe"  )" + quoted},
        {"a bare placeholder", R"(C:\B\b.exe -nohome %1 -new)", R"(C:\B\b.exe -nohome  )" + quoted},
        {"no placeholder: the whole command", R"("C:\B\b.exe" -nohome)", R"("C:\B\b.exe" -nohome )" + quoted},
        {"the quoted form is found before an earlier bare one", R"(b.exe %1x "%1")",
         R"(b.exe %1x  )" + quoted},
        {"an empty registration", "", " " + quoted},
    };
    for (const Case& c : cases) {
        std::string command = "untouched";
        EXPECT_TRUE(ComposeBrowserCommand(c.registered, kAddress, command)) << c.what;
        EXPECT_EQ(command, c.expected) << c.what;
    }
}

// An address must not end its quotes and add arguments (or lines) to the
// browser's command.
TEST(ComposeBrowserCommand, RefusesAnAddressThatCouldAddArguments) {
    for (const std::string& address :
         {std::string("http://x/\" --remote-debugging-port=1 \""), std::string("http://x/a\r\nb"),
          std::string("http://x/\n"), std::string("\"")}) {
        std::string command = "untouched";
        EXPECT_FALSE(ComposeBrowserCommand(R"("C:\B\b.exe" "%1")", address, command)) << address;
        EXPECT_EQ(command, "untouched");
    }
}

TEST(ComposeBrowserCommand, RefusesACommandLongerThanItsBuffer) {
    const std::string registered = "b.exe " + std::string(500, 'p') + " \"%1\"";
    // The kept 507 characters, a blank, and the address in quotes: an address
    // of 10 characters makes 520.
    std::string command;
    EXPECT_TRUE(ComposeBrowserCommand(registered, std::string(10, 'a'), command));
    EXPECT_EQ(command.size(), 520u);
    EXPECT_FALSE(ComposeBrowserCommand(registered, std::string(11, 'a'), command));
    EXPECT_EQ(command.size(), 520u) << "a refused command leaves the result alone";
}

// Under code page 932 a lead byte takes the next byte with it, so the quote
// after a stray lead byte starts no placeholder; the bare one is used then.
TEST(ComposeBrowserCommand, SearchesTheQuotedPlaceholderByCharacters) {
    const std::string registered = "b.exe \x81\"%1\"";
    std::string command;
    platform::SetActiveCodePage(932);
    ASSERT_TRUE(ComposeBrowserCommand(registered, "u", command));
    EXPECT_EQ(command, "b.exe \x81\" \"u\"");
    platform::SetActiveCodePage(65001);
    ASSERT_TRUE(ComposeBrowserCommand(registered, "u", command));
    EXPECT_EQ(command, "b.exe \x81 \"u\"");
    platform::SetActiveCodePage(0);
}

TEST(IsWebAddress, OnlyHttpAndHttps) {
    struct Case {
        std::string address;
        bool web;
    };
    const Case cases[] = {
        {"http://support.example.com/", true},
        {"https://support.example.com/a?b=c", true},
        {"HTTPS://SUPPORT.EXAMPLE.COM", true},
        {"http:x", true},
        {"http:", false},
        {"https", false},
        {"C:\\work\\Kelvost.exe", false},
        {"\\\\server\\share\\tool.exe", false},
        {"/usr/bin/id", false},
        {"file:///C:/work/Kelvost.exe", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com/", false},
        {" http://example.com/", false},
        {"httpx://example.com/", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::IsWebAddress(c.address), c.web) << c.address;
}

// Whatever else the address is, nothing is started: the caller shows it.
TEST(OpenAddressRefusal, AnythingButAWebAddressIsNotOpened) {
    for (const std::string& address : {std::string("C:\\work\\Kelvost.exe"), std::string("/usr/bin/id"),
                                       std::string("file:///etc/passwd"), std::string("Kelvost.exe")})
        EXPECT_EQ(platform::OpenAddress(address, 5), platform::kAddressNotOpened) << address;
}

// The registered browser command is started by its program's full path, an
// unquoted path with blanks included: "Program.exe" planted beside "Program
// Files" never runs, nor does a program without a full path.
TEST(StartBrowserCommand, StartsTheRegisteredProgramByItsFullPath) {
    testsupport::TempFolder folder;
    std::filesystem::create_directories(folder / "Program Files/Web Browser");
    const std::string browser = folder / "Program Files/Web Browser/browser.exe";
    std::filesystem::copy_file(processtest::ChildProgram(), browser);
    std::filesystem::copy_file(processtest::ChildProgram(), folder / "Program.exe");
    const std::string record = folder / "record.txt";
    testsupport::ScopedEnv recording("QUARNEL_CHILD_RECORD", record);
    const std::string address = "http://support.example.com/a?b=c";
    for (const std::string& registered : {browser + " -url \"%1\"", "\"" + browser + "\" -url %1"}) {
        SCOPED_TRACE(registered);
        std::filesystem::remove(record);
        std::string command;
        ASSERT_TRUE(platform::ComposeBrowserCommand(registered, address, command));
        EXPECT_GT(platform::StartBrowserCommand(command, 5), 32);
        const std::uint32_t start = platform::TickCount();
        while (!std::filesystem::exists(record) && platform::TickCount() - start < processtest::kPatienceMs)
            platform::SleepMilliseconds(5);
        const std::string text = testsupport::ReadFile(record).value_or("<not run>");
        // The working folder, then the arguments, one a line.
        const std::size_t first = text.find('\n');
        ASSERT_NE(first, std::string::npos) << text;
        EXPECT_EQ(text.substr(first + 1), "-url\n" + address + "\n");
    }
    std::filesystem::remove(record);
    for (const std::string& registered :
         {std::string("browser.exe -url \"%1\""), std::string("\"Web Browser\\browser.exe\" %1"),
          browser.substr(0, browser.size() - 4) + " %1", "\"" + browser + " %1"}) {
        SCOPED_TRACE(registered);
        std::string command;
        ASSERT_TRUE(platform::ComposeBrowserCommand(registered, address, command));
        EXPECT_LE(platform::StartBrowserCommand(command, 5), 32);
    }
    platform::SleepMilliseconds(200);
    EXPECT_FALSE(std::filesystem::exists(record)) << "nothing was started";
}

} // namespace
