// Version texts as numbers, the supported-version rule and the choice of
// the source folder, on Install.INI files written for the purpose.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "installer/package/PackageSettings.h"
#include "installer/package/VersionNumber.h"
#include "package/PackageFixtures.h"

using testsupport::PackageFolder;

TEST(VersionNumber, RemovesTheDotsAndReadsTheRestAsOneDecimal) {
    struct Case {
        const char* text;
        std::uint32_t number;
    };
    const Case cases[] = {
        {"2.10.100", 210100u},
        {"2.10.099", 210099u},
        {"2.5", 25u},
        {"3.0", 30u}, // less than the 210 of "2.10": parts are not compared one by one
        {"2.10", 210u},
        {"1.2a.3", 12u}, // reading stops at the letter
        {"V2.10", 0u},
        {"", 0u},
        {"..1..2..", 12u},
        {" 7.1", 71u},
        {"0002.01", 201u},
        {"2147483647", 2147483647u},
        {"2147483648", 2147483647u}, // beyond the range of a 32-bit long
        {"1.2.3.4.5.6.7.8.9.10", 2147483647u},
        {"-1", 4294967295u}, // a sign is read, and the result taken as unsigned
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("version ") + c.text);
        EXPECT_EQ(VersionNumber(c.text), c.number);
    }
}

TEST(VersionRules, AnInstalledCopyIsSupportedFromSupportVersionOn) {
    PackageFolder folder;
    folder.WriteInstallIni("[Install]\nAppCount=5\n"
                           "[Install@0]\nSupportVersion=2.10.100\n"
                           "[Install@1]\nSupportVersion=2.10\n"
                           "[Install@2]\n"
                           "[Install@3]\nSupportVersion=1.0\n"
                           "[Install@4]\nSupportVersion=\n");
    CPackageSettings settings;
    ASSERT_TRUE(settings.Locate("", folder.ExeFolder(), "Install", ".INI"));

    struct Case {
        std::uint8_t app;
        const char* installed;
        bool supported;
    };
    const Case cases[] = {
        {0, "2.10.100", true}, {0, "2.10.099", false}, {0, "2.10.101", true},
        {1, "3.0", false},     {1, "2.10", true},      {1, "2.9", false},
        {2, "", true},         {2, "0.1", true}, // no SupportVersion supports everything
        {3, "", false},        {3, "1.0", true},       {4, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("application " + std::to_string(c.app) + ", installed " + c.installed);
        EXPECT_EQ(IsSupportedVersion(settings, c.app, c.installed), c.supported);
    }
}

TEST(VersionRules, TheFirstSourceSectionWhoseRangeHoldsTheVersionWins) {
    PackageFolder folder;
    folder.WriteInstallIni("[Install]\nAppCount=5\n"
                           // Adjacent ranges: Last is exclusive, Old inclusive.
                           "[Install@0]\nSRCCount=2\n"
                           "[Install@0SRC0]\nSupportVerLast=2.50\nSRC=SRC\\Before250\n"
                           "[Install@0SRC1]\nSupportVerOld=2.50\nSRC=SRC\\From250\n"
                           // An empty range, then a section without bounds or folder.
                           "[Install@1]\nSRCCount=2\n"
                           "[Install@1SRC0]\nSupportVerOld=2.50\nSupportVerLast=2.50\nSRC=SRC\\Never\n"
                           "[Install@1SRC1]\n"
                           // No source sections.
                           "[Install@2]\nSRCCount=0\n"
                           "[Install@2SRC0]\nSRC=SRC\\Uncounted\n"
                           // Overlapping ranges.
                           "[Install@3]\nSRCCount=2\n"
                           "[Install@3SRC0]\nSupportVerOld=1.00\nSupportVerLast=3.00\nSRC=SRC\\Low\n"
                           "[Install@3SRC1]\nSupportVerOld=2.00\nSRC=SRC\\High\n"
                           // A lower bound only.
                           "[Install@4]\nSRCCount=1\n"
                           "[Install@4SRC0]\nSupportVerOld=2.00\nSRC=SRC\\Two\n");
    CPackageSettings settings;
    ASSERT_TRUE(settings.Locate("", folder.ExeFolder(), "Install", ".INI"));

    struct Case {
        std::uint8_t app;
        const char* installed;
        const char* folder;
    };
    const Case cases[] = {
        {0, "2.40", "SRC\\Before250"},
        {0, "2.49", "SRC\\Before250"},
        {0, "2.50", "SRC\\From250"},
        {0, "3.10", "SRC\\From250"},
        {0, "", "SRC\\Before250"},
        {1, "2.50", "SRC"},
        {1, "", "SRC"},
        {2, "1.00", ""},
        {3, "2.50", "SRC\\Low"},
        {3, "3.00", "SRC\\High"},
        {3, "0.50", ""},
        {4, "1.00", ""},
        {4, "", ""},
        {4, "2.00", "SRC\\Two"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("application " + std::to_string(c.app) + ", installed " + c.installed);
        EXPECT_EQ(SelectSourceFolder(settings, c.app, c.installed), testsupport::PackageFolderName(c.folder));
    }
}

// Source numbers are 8-bit: section Install@0SRC255 is the last that can
// match, and a count past 256 changes nothing (nor takes longer).
TEST(VersionRules, SourceSectionsPastThe256thAreNotRead) {
    PackageFolder folder;
    // Sections 1 to 254 hold only versions from 9.00 on; a missing section
    // would hold every version.
    std::string sections = "[Install@0SRC0]\nSupportVerOld=5.00\nSRC=SRC\\First\n";
    for (int m = 1; m < 255; ++m)
        sections += "[Install@0SRC" + std::to_string(m) + "]\nSupportVerOld=9.00\n";
    sections += "[Install@0SRC255]\nSupportVerOld=3.00\nSRC=SRC\\Last\n"
                "[Install@0SRC256]\nSupportVerOld=1.00\nSRC=SRC\\Beyond\n";
    struct Case {
        const char* count;
        const char* installed;
        const char* folder;
    };
    const Case cases[] = {
        {"1", "5.00", "SRC\\First"},      {"255", "4.00", ""},
        {"256", "4.00", "SRC\\Last"},     {"257", "4.00", "SRC\\Last"},
        {"1000000", "4.00", "SRC\\Last"}, {"2147483647", "4.00", "SRC\\Last"},
        {"2147483647", "2.00", ""},       {"2147483647", "5.00", "SRC\\First"},
        {"4294967295", "5.00", ""}, // negative as a 32-bit number: 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("SRCCount=") + c.count + ", installed " + c.installed);
        folder.WriteInstallIni("[Install]\nAppCount=1\n[Install@0]\nSRCCount=" + std::string(c.count) + "\n" +
                               sections);
        CPackageSettings settings;
        ASSERT_TRUE(settings.Locate("", folder.ExeFolder(), "Install", ".INI"));
        EXPECT_EQ(SelectSourceFolder(settings, 0, c.installed), testsupport::PackageFolderName(c.folder));
    }
}
