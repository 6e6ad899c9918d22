// The settings files as a run holds them: read once, answered from the
// bytes read (or given), a change seen by the run's check and never mixed
// into its values.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "installer/package/PackageSettings.h"
#include "installer/package/SettingsFiles.h"
#include "package/PackageFixtures.h"
#include "platform/Paths.h"

namespace {

std::string SourceFolder(const testsupport::PackageFolder& folder) {
    CPackageSettings settings;
    EXPECT_TRUE(settings.Locate("", folder.ExeFolder(), "Install", ".INI")) << settings.Failure();
    std::string text;
    settings.ReadSourceFolder(0, 0, text);
    return text;
}

// A folder as the settings reader gives it.
std::string Native(std::string path) {
    platform::ToNativeSeparators(path);
    return path;
}

} // namespace

// Bytes given to the run (those a caller read and checked) are the values,
// whatever the file holds; the run's check compares the file with them.
TEST(SettingsFiles, GivenBytesAreTheRunsValuesAndTheFileIsComparedWithThem) {
    const std::string given = "[Install@0SRC0]\r\nSRC=SRC/Given\r\n";
    struct Case {
        const char* what;
        std::string onDisk; // "<none>": no file
        bool unchanged;
    };
    const Case cases[] = {
        {"the file holds the given bytes", given, true},
        {"the file holds other bytes", "[Install@0SRC0]\r\nSRC=SRC/Disk\r\n", false},
        {"the given bytes and a blank more", given + " ", false},
        {"the file is gone", "<none>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::PackageFolder folder;
        const std::string path = folder.ExeFolder() + "Install.INI";
        testsupport::WriteFile(path, given);
        SettingsRun run;
        HoldRunSettings(path, given);
        if (c.onDisk == "<none>")
            std::filesystem::remove(path);
        else
            testsupport::WriteFile(path, c.onDisk);
        if (c.onDisk != "<none>") { // a reader needs the file to be there to bind to it
            EXPECT_EQ(SourceFolder(folder), Native("SRC/Given"));
        }
        std::string why;
        EXPECT_EQ(RunSettingsUnchanged(why), c.unchanged) << why;
        if (!c.unchanged) {
            EXPECT_NE(why.find(path), std::string::npos) << why;
        }
    }
}

// Inside a run every reader gets the version read first; outside one each
// Locate reads the file as it is then. A file that appears during a run is
// a change as well.
TEST(SettingsFiles, ARunReadsEachFileOnceAndSeesAChange) {
    testsupport::PackageFolder folder;
    folder.WriteInstallIni("[Install@0SRC0]\nSRC=SRC/First\n");
    {
        SettingsRun run;
        std::string why;
        ASSERT_TRUE(ReadRunSettings(folder.ExeFolder(), why)) << why;
        folder.WriteInstallIni("[Install@0SRC0]\nSRC=SRC/Second\n");
        EXPECT_EQ(SourceFolder(folder), Native("SRC/First"));
        EXPECT_EQ(SourceFolder(folder), Native("SRC/First")) << "a second reader of the run";
        EXPECT_FALSE(RunSettingsUnchanged(why));
    }
    EXPECT_EQ(SourceFolder(folder), Native("SRC/Second")) << "after the run";

    testsupport::PackageFolder bare;
    bare.WriteInstallIni("[Install]\nVersion=1\n");
    SettingsRun run;
    std::string why;
    ASSERT_TRUE(ReadRunSettings(bare.ExeFolder(), why)) << why;
    EXPECT_TRUE(RunSettingsUnchanged(why)) << why;
    testsupport::WriteFile(bare.ExeFolder() + "Extend.INI", "[SupportSite]\nSupport=OFF\n");
    // Extend.INI was not there at the start: the run holds no version of it
    // to compare, and readers bound now read it once.
    CPackageSettings extend;
    ASSERT_TRUE(extend.Locate("", bare.ExeFolder(), "Extend", ".INI"));
    EXPECT_FALSE(extend.IsSupportLinkOn());
    std::filesystem::remove(bare.ExeFolder() + "Extend.INI");
    EXPECT_FALSE(RunSettingsUnchanged(why)) << "the file read during the run went";
}
