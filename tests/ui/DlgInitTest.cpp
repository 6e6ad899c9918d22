// CDlgInit: the progress window around the configuration acquisition, on a
// package folder with its Install.INI and installed copies in the registry.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "discovery/UninstallFixture.h"
#include "installer/log/RunLog.h"
#include "installer/resources/resource.h"
#include "installer/ui/DlgInit.h"
#include "package/PackageFixtures.h"
#include "platform/Resources.h"
#include "window/TestDriver.h"

using testsupport::PackageFolder;
using testsupport::UninstallFixture;
using testsupport::UninstallValues;

namespace {

// The same value goes under both language suffixes, so it does not depend on the language in use:
// ("Maker", "M1") gives Maker_en=M1 and Maker_ja=M1.
std::string BothLanguages(const std::string& key, const std::string& value) {
    return key + "_en=" + value + "\n" + key + "_ja=" + value + "\n";
}

// The package folder, which the dialog takes as the installer's folder.
using Package = PackageFolder;

TEST(DlgInit, WithoutInstallIniThereIsNoWindowAndNoTarget) {
    window::TestDriver driver;
    Package package;
    CDlgInit init(package.ExeFolder());
    EXPECT_EQ(init.ExeFolder(), package.ExeFolder());
    // WriteInstallIni is not called in this test. The failure shows in the return value alone: no
    // dialog was closed and no message box came up.
    EXPECT_FALSE(init.AcquireConfiguration());
    TargetList targets;
    init.GetTargets(targets);
    EXPECT_TRUE(targets.empty());
    EXPECT_TRUE(driver.Destroyed().empty());
    EXPECT_TRUE(driver.MessageBoxes().empty());
}

TEST(DlgInit, DisplayNameSearchDrivesTheBarOncePerApplicationAndEntry) {
    window::TestDriver driver;
    testsupport::ScopedLanguage english(platform::Language::English);
    UninstallFixture registry;
    const std::string tag = registry.Tag();
    // Every 50th name starts with Editor, which gives Editor 0, Editor 50 and Editor 100 beside
    // 147 Others. Application 0 looks for "Editor 1" and meets only Editor 100; application 1
    // looks for "Editor 5" and meets only Editor 50. Editor 0 fits neither.
    for (int i = 0; i < 150; ++i)
        registry.Add(UninstallValues((i % 50 == 0 ? "Editor " : "Other ") + std::to_string(i) + " " + tag,
                                     "C:\\Copy" + std::to_string(i), "2.00"));
    Package package;
    package.WriteInstallIni("[Install]\nAppCount=2\nSearchMethod=DisplayName\n" +
                            BothLanguages("Maker", "M1") + BothLanguages("Protocol", "Serial") +
                            "Version=1.00\n[Install@0]\n" + BothLanguages("SearchString", "Editor 1") +
                            "[Install@1]\n" + BothLanguages("SearchString", "Editor 5") + "\n");
    CDlgInit init(package.ExeFolder());
    EXPECT_TRUE(init.AcquireConfiguration());
    EXPECT_EQ(driver.TopDialog(), nullptr) << "the window is gone before the acquisition returns";

    ASSERT_EQ(driver.Destroyed().size(), 1u);
    const window::DialogState& shown = driver.Destroyed()[0];
    EXPECT_EQ(shown.templateId, static_cast<unsigned>(IDD_INIT));
    EXPECT_TRUE(shown.visible);
    // The fixed English title is compared only if English really took effect. The status text
    // below comes from LoadText and so follows the language in use.
    if (english.Active()) {
        EXPECT_EQ(shown.title, "IODriver Installer - M1 Serial 1.00");
    }
    EXPECT_EQ(shown.Control(IDC_INIT_STATUS).text, platform::LoadText(IDS_ACQUIRING_CONFIGURATION));
    const window::ControlState bar = shown.Control(IDC_INIT_PROGRESS);
    EXPECT_EQ(bar.lower, 0);
    // Every step reads the position and sets it one higher: the end position
    // counts the steps.
    EXPECT_EQ(bar.upper, bar.position + 2);
    // Two applications times 150 entries make 300 steps, and 300 + 2 is 302. Entries registered on
    // the machine itself would add steps, so the fixed number needs an isolated registry.
    if (registry.Isolated()) {
        EXPECT_EQ(bar.upper, 302);
    }

    TargetList targets;
    init.GetTargets(targets);
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[0].displayName, "Editor 100 " + tag);
    EXPECT_EQ(targets[1].displayName, "Editor 50 " + tag);
}

TEST(DlgInit, GuidSearchStepsOncePerApplication) {
    window::TestDriver driver;
    UninstallFixture registry;
    const std::string editor = registry.NewGuid();
    registry.AddSubkey(editor, UninstallValues("Editor " + registry.Tag(), "C:\\Editor", "2.50"));
    Package package;
    package.WriteInstallIni("[Install]\nAppCount=3\nSearchMethod=GUID\n[Install@0]\nGUID=" + editor +
                            "\n[Install@1]\nGUID=" + registry.NewGuid() + "\n[Install@2]\nGUID=" + editor +
                            "\n");
    CDlgInit init(package.ExeFolder());
    EXPECT_TRUE(init.AcquireConfiguration());
    ASSERT_EQ(driver.Destroyed().size(), 1u);
    const window::ControlState bar = driver.Destroyed()[0].Control(IDC_INIT_PROGRESS);
    EXPECT_EQ(bar.lower, 0);
    // Three applications make three steps, whether or not their GUID is registered: position 3,
    // upper end 3 + 2 = 5.
    EXPECT_EQ(bar.upper, 5);
    EXPECT_EQ(bar.position, 3);
    TargetList targets;
    init.GetTargets(targets);
    // Applications 0 and 2 name the same GUID and application 1 an unregistered one, so a copy
    // found twice is listed once.
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0].installFolder, "C:\\Editor");
}

TEST(DlgInit, TitleJoinsTheWindowTitleAndThePackageCaption) {
    struct Case {
        const char* ini;
        const char* caption;
    };
    // A missing Maker still leaves its blank, so the second caption starts with one. With all
    // three parts missing the caption is empty, and the title ends in the separator " - ".
    const Case cases[] = {
        {"Maker_en=M\nMaker_ja=M\nProtocol_en=P\nProtocol_ja=P\nVersion=1.0\n", "M P 1.0"},
        {"Protocol_en=Serial\nProtocol_ja=Serial\nVersion=1.00\n", " Serial 1.00"},
        {"", ""},
    };
    for (const Case& c : cases) {
        // A fresh driver for each case, so that Destroyed() holds this case's window alone.
        window::TestDriver driver;
        Package package;
        package.WriteInstallIni(std::string("[Install]\nAppCount=0\n") + c.ini);
        CDlgInit init(package.ExeFolder());
        // AppCount=0 leaves nothing to search for, yet the acquisition succeeds and shows its
        // window.
        EXPECT_TRUE(init.AcquireConfiguration());
        ASSERT_EQ(driver.Destroyed().size(), 1u) << c.caption;
        EXPECT_EQ(driver.Destroyed()[0].title, platform::LoadText(IDS_WINDOW_TITLE) + " - " + c.caption);
    }
}

} // namespace

namespace {

// With QUARNEL_LOG on, the acquisition logs one "target" line per decision:
// offered copies with found true, the others with found false and the
// search's code.
TEST(DlgInitRunLog, EveryCopyTheSearchLooksAtIsLogged) {
    window::TestDriver driver;
    testsupport::ScopedLanguage english(platform::Language::English);
    UninstallFixture registry;
    const std::string tag = registry.Tag();
    // All three names hold the tag and so match SearchString. They part afterwards: the Trial copy
    // falls to ExcludeString, and the Old one because its 1.00 is below SupportVersion 2.00.
    registry.Add(UninstallValues("Editor " + tag, "C:\\A", "2.10"));
    registry.Add(UninstallValues("Editor " + tag + " Trial", "C:\\B", "2.10"));
    registry.Add(UninstallValues("Editor " + tag + " Old", "C:\\C", "1.00"));
    Package package;
    package.WriteInstallIni("[Install]\nAppCount=1\n[Install@0]\n" + BothLanguages("SearchString", tag) +
                            BothLanguages("ExcludeString", "Trial") + "SupportVersion=2.00\n");
    testsupport::TempFolder logs;
    testsupport::ScopedEnv env("QUARNEL_LOG", logs / "run.log");
    ASSERT_TRUE(runlog::OpenFromEnvironment());
    CDlgInit init(package.ExeFolder());
    EXPECT_TRUE(init.AcquireConfiguration());
    runlog::Close();

    std::vector<std::string> mine;
    std::istringstream lines(testsupport::ReadFile(logs / "run.log").value_or(""));
    // Copies registered on the machine may be logged too, so only lines with this test's tag
    // count. Each is cut at its event field; what stands before it is not compared.
    for (std::string line; std::getline(lines, line);)
        if (line.find(tag) != std::string::npos)
            mine.push_back(line.substr(line.find(",\"event\"")));
    // Under an English user interface only: the fixture's keys are _en and _ja alike.
    const std::vector<std::string> expected = {
        ",\"event\":\"target\",\"displayName\":\"Editor " + tag +
            "\",\"installFolder\":\"C:\\\\A\",\"found\":true,\"code\":\"no-source-folder\"}",
        ",\"event\":\"target\",\"displayName\":\"Editor " + tag +
            " Trial\",\"installFolder\":\"C:\\\\B\",\"found\":false,\"code\":\"excluded\"}",
        ",\"event\":\"target\",\"displayName\":\"Editor " + tag +
            " Old\",\"installFolder\":\"C:\\\\C\",\"found\":false,\"code\":\"too-old\"}",
    };
    // Order and number of the lines count as well. The offered copy also carries a code,
    // no-source-folder, so it is "found" that tells it from the rejected ones.
    EXPECT_EQ(mine, expected);
}

} // namespace
