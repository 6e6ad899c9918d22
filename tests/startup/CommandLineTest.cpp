// The command-line table and the marker path, without starting a process.
#include <vector>

#include <gtest/gtest.h>

#include "installer/startup/CommandLine.h"
#include "installer/startup/QuarnelMain.h"
#include "platform/Paths.h"
#include "platform/Text.h"

TEST(CommandLine, FirstArgumentChoosesTheMode) {
    struct Case {
        std::vector<const char*> arguments; // after the program name
        RunMode mode;
        const char* folder;
    };
    const Case cases[] = {
        {{}, RunMode::Dialog, ""},
        {{"/pC:\\Target"}, RunMode::SilentInstall, "C:\\Target"},
        {{"/pC:\\Target\\"}, RunMode::SilentInstall, "C:\\Target\\"},
        {{"/p relative path "}, RunMode::SilentInstall, " relative path "},
        {{"/pC:\\Target", "more"}, RunMode::Rejected, ""},
        {{"/x"}, RunMode::Rejected, ""},
        {{"/"}, RunMode::Rejected, ""},
        {{"/P"}, RunMode::Rejected, ""},
        {{"/PC:\\Target"}, RunMode::Rejected, ""},
        {{"-pC:\\Target"}, RunMode::SilentInstall, "C:\\Target"},
        {{"-pC:\\Target", "more", "and more"}, RunMode::SilentInstall, "C:\\Target"},
        {{"xpD:\\Editor"}, RunMode::SilentInstall, "D:\\Editor"},
        // A silent install with no folder would copy into the drive's root.
        {{"/p"}, RunMode::Rejected, ""},
        {{"ap", "b", "c"}, RunMode::Rejected, ""},
        {{"x"}, RunMode::Dialog, ""},
        {{""}, RunMode::Dialog, ""},
        {{"ab"}, RunMode::Dialog, ""},
        {{"-P"}, RunMode::UsageError, ""}, // an unknown option, not a /p
        {{"x", "-P"}, RunMode::UsageError, ""},
        {{"x", "/p"}, RunMode::Dialog, ""},
    };
    for (const auto& c : cases) {
        std::vector<const char*> argv{"quarnel"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments[0]);
        const RunChoice choice = ChooseRunMode(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(choice.mode, c.mode);
        EXPECT_EQ(choice.folder, c.folder);
    }
}

TEST(CommandLine, MarkerGetsOneSeparatorAfterTheFolder) {
    const std::string sep(1, platform::Separator());
    const std::string tail = "Protocol" + sep + "ProtocolInstaller.txt";
    // Both "\" and "/" count as an existing separator, whichever one the platform uses.
    EXPECT_EQ(MarkerPath("T"), "T" + sep + tail);
    EXPECT_EQ(MarkerPath("T\\"), "T\\" + tail);
    EXPECT_EQ(MarkerPath("T/"), "T/" + tail);
    // Under code page 932 the trail byte 0x5C of a double-byte character is no separator.
    platform::SetActiveCodePage(932);
    EXPECT_EQ(MarkerPath("T\x83\x5C"), "T\x83\x5C" + sep + tail);
    // Here 0x83 0x5C is one character and the second 0x5C a real backslash, so nothing is added.
    EXPECT_EQ(MarkerPath("T\x83\x5C\\"), "T\x83\x5C\\" + tail);
    // Keeps 932 from reaching later tests.
    platform::SetActiveCodePage(0);
}
