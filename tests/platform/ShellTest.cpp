// The browser command that opening an address falls back to.
#include <gtest/gtest.h>

#include "platform/Shell.h"
#include "platform/Text.h"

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

} // namespace
