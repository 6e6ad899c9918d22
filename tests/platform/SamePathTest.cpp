// SamePath: by text as the platform spells paths, then by identity.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/Paths.h"
#include "platform/SamePath.h"
#include "platform/Text.h"
#include "support/Fixtures.h"

TEST(SamePath, ByText) {
    const bool windows = platform::Separator() == '\\';
    struct Case {
        const char* a;
        const char* b;
        bool same;
        bool sameOnWindows;
    };
    const Case cases[] = {
        {"/srv/editors/E2", "/srv/editors/E2", true, true},
        {"/srv/editors/E2", "/srv/editors/E2/", true, true},
        {"/srv//editors///E2//", "/srv/editors/E2", true, true},
        {"/srv/editors/E2", "/srv/editors/E3", false, false},
        {"/srv/editors/E2", "/srv/editors/E", false, false},
        {"/", "//", true, true},
        {"/srv/editors/e2", "/srv/editors/E2", false, true},
        {"C:\\Tavorin\\", "c:/tavorin", false, true},
        {"\\\\host\\share\\E2", "\\\\HOST\\share\\E2\\", false, true},
        {"", "", false, false},
        {"", "/", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " | " + c.b);
        EXPECT_EQ(platform::SamePath(c.a, c.b), windows ? c.sameOnWindows : c.same);
        EXPECT_EQ(platform::SamePath(c.b, c.a), windows ? c.sameOnWindows : c.same);
    }
}

TEST(SamePath, DoubleByteTrailIsNoSeparator) {
    platform::SetActiveCodePage(932);
    // "\x83\x5C" is one character: its trail byte is not a separator to drop.
    EXPECT_FALSE(platform::SamePath("D:\\x\x83\x5C", "D:\\x\x83"));
    // On Windows the backslash after it is a separator of its own, left out.
    EXPECT_EQ(platform::SamePath("D:\\x\x83\x5C\\", "D:\\x\x83\x5C"), platform::Separator() == '\\');
    platform::SetActiveCodePage(0);
}

TEST(SamePath, ByIdentityOfExistingFolders) {
    testsupport::TempFolder root;
    std::filesystem::create_directories(root / "E2");
    std::ofstream(root / "E2/file.txt") << "x";
    const std::string folder = testsupport::TempFolder::Native(root / "E2");
    const std::string other = testsupport::TempFolder::Native(root / "E3");
    // Through a folder and back: a different text, the same folder.
    const std::string roundabout = testsupport::TempFolder::Native(root / "E2/../E2");
    EXPECT_TRUE(platform::SamePath(folder, roundabout));
    EXPECT_FALSE(platform::SamePath(folder, other)); // E3 does not exist
    EXPECT_FALSE(platform::SamePath(folder, testsupport::TempFolder::Native(root / "E2/file.txt")));
}
