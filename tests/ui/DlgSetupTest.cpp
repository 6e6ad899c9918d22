// CDlgSetup and its install run, through the test driver, on real package
// folders, installed copies in the registry and target folders.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "discovery/UninstallFixture.h"
#include "installer/resources/resource.h"
#include "installer/signing/PackageSignature.h"
#include "installer/ui/DlgSetup.h"
#include "package/PackageFixtures.h"
#include "platform/MessageBox.h"
#include "platform/Resources.h"
#include "signing/TrustedAuthority.h"
#include "window/ListView.h"
#include "window/TestDriver.h"

namespace fs = std::filesystem;
using testsupport::PackageFolder;
using testsupport::ScopedEnv;
using testsupport::TempFolder;
using testsupport::UninstallFixture;
using testsupport::UninstallValues;

namespace {

// Runs the setup dialog from start to close against temporary package folders, registered copies
// and target folders. A test prepares the folders, then queues steps with driver.Then; these run
// while DoModal is active, so they can click and read controls, and they copy what is checked
// later into locals. Answers to message boxes are queued before the click that raises them,
// because Click returns only once the box, or the whole install run, is over. The search string in
// Install.ini is the registry fixture's tag, and the copies carry that tag in their names, which
// makes them targets.
std::string Both(const std::string& key, const std::string& value) {
    return key + "_en=" + value + "\n" + key + "_ja=" + value + "\n";
}

// Loads the expected wording by resource id in place of literals, so a check holds in whichever
// language is active.
std::string Text(unsigned id) {
    return platform::LoadText(id);
}

// A package folder that is the installer's folder, with the package tree
// "SRC/V1" of `files` files, and installed copies whose folders live in a
// second temporary folder.
class SetupPackage : public PackageFolder {
public:
    // The extra options are inserted before the [Install@0SRC0] header and so belong to
    // [Install@0]. They must end with a newline, or that header would be glued to the last option.
    // The body can call registry.Tag() because members are constructed before it runs.
    explicit SetupPackage(const std::string& extraInstallOptions = "") {
        WriteInstallIni("[Install]\nVersion=1.00\nAppCount=1\nSearchMethod=DisplayName\n" +
                        Both("Maker", "M1") + Both("Protocol", "Serial") + "[Install@0]\n" +
                        Both("SearchString", registry.Tag()) + "SRCCount=1\n" + extraInstallOptions +
                        "[Install@0SRC0]\nSRC=SRC/V1\n");
    }

    // `count` files in the package tree SRC/<name>.
    void AddFiles(const std::string& tree, int count) const {
        // A count of 2 gives Protocol/File0.txt with "file 0" and Protocol/File1.txt with "file
        // 1". The highest number that arrives in a target therefore tells which tree was copied.
        for (int i = 0; i < count; ++i)
            testsupport::WriteFile(ExeFolder() + "SRC/" + tree + "/Protocol/File" + std::to_string(i) +
                                       ".txt",
                                   "file " + std::to_string(i));
    }

    // An installed copy named "<name> <tag>" in its own folder; returns the folder.
    std::string AddCopy(const std::string& name) {
        const std::string folder = targets / name;
        fs::create_directories(folder);
        // The version is always 1.00 here. Tests that need another version or no install folder
        // call registry.Add themselves.
        registry.Add(UninstallValues(name + " " + registry.Tag(), folder, "1.00"));
        return folder;
    }

    // Its tag links the two sides: the constructor writes it as SearchString, and AddCopy appends
    // it to each display name.
    UninstallFixture registry;
    TempFolder targets;
};

// Records the progress bar at every pump of a run.
struct ProgressRecorder {
    // The queued callback holds this object's address, so the recorder must stay in place and
    // alive while the driver can still pump.
    explicit ProgressRecorder(window::TestDriver& driver) : driver(driver) { Arm(); }
    void Arm() {
        // A DuringPump callback serves one pump, so the callback calls Arm again at its end to
        // catch the next one.
        driver.DuringPump([this] {
            // Returning before the control is read and without arming again ends the chain at the
            // first pump after the flag is set.
            if (stopped)
                return;
            const window::ControlState bar = driver.Control(IDC_PROGRESS);
            // Keeps the largest range seen, so a later reset of the bar cannot hide the range used
            // during the run.
            upper = std::max(upper, bar.upper);
            // Every pump adds an entry, repeats included, so tests look for a value in the list
            // and do not compare the whole sequence.
            positions.push_back(bar.position);
            Arm();
        });
    }
    window::TestDriver& driver;
    bool stopped = false;
    int upper = 0;
    std::vector<int> positions;
};

// Looks for the exact value: a bar that jumps from 10 to 12 does not count as having shown 11.
bool Contains(const std::vector<int>& values, int value) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

TEST(DlgSetup, ShowsTitleExplanationAndCheckedTargets) {
    for (platform::Language language : {platform::Language::English, platform::Language::Japanese}) {
        SCOPED_TRACE(testsupport::LanguageName(language));
        testsupport::ScopedLanguage scoped(language);
        if (!scoped.Active())
            continue; // the language is fixed for this process
        window::TestDriver driver;
        SetupPackage package;
        package.WriteExtendIni(
            "[Explanation]\nExplanation_en=English tail.\nExplanation_ja=Japanese tail.\n");
        package.AddCopy("Editor B");
        package.AddCopy("Editor A");
        CDlgSetup dialog(package.ExeFolder());
        driver.Then([&] {
            const window::DialogState shown = driver.Dialog();
            EXPECT_EQ(shown.title, Text(IDS_WINDOW_TITLE) + " - M1 Serial 1.00");
            const std::string tail =
                language == platform::Language::English ? "English tail." : "Japanese tail.";
            EXPECT_EQ(shown.Control(IDC_EXPLANATION).text,
                      platform::FormatText(IDS_EXPLANATION_FIRST_LINE, "M1 Serial 1.00") + tail);
            EXPECT_EQ(shown.Control(IDC_GUIDE).text, Text(IDS_GUIDE_SELECT));
            const window::ControlState list = shown.Control(IDC_TARGET_LIST);
            ASSERT_EQ(list.cells.size(), 2u);
            EXPECT_EQ(list.cells[0][0], "Editor A " + package.registry.Tag());
            EXPECT_EQ(list.cells[1][0], "Editor B " + package.registry.Tag());
            EXPECT_EQ(list.checks, (std::vector<int>{1, 1}));
            EXPECT_EQ(list.focusedRow, 0) << "the first row is current from the start";
            EXPECT_EQ(list.headings,
                      (std::vector<std::string>{Text(IDS_COLUMN_SOFTWARE), Text(IDS_COLUMN_DESTINATION),
                                                Text(IDS_COLUMN_STATUS)}));
            EXPECT_TRUE(shown.Control(platform::kIdOk).enabled);
            EXPECT_EQ(shown.Control(platform::kIdCancel).text, Text(IDS_CLOSE));
            // Install is enabled exactly while some row is checked.
            driver.ToggleCheck(IDC_TARGET_LIST, 0);
            driver.Pump();
            EXPECT_TRUE(driver.Control(platform::kIdOk).enabled);
            driver.ToggleCheck(IDC_TARGET_LIST, 1);
            driver.Pump();
            EXPECT_FALSE(driver.Control(platform::kIdOk).enabled);
            driver.ToggleCheck(IDC_TARGET_LIST, 1);
            driver.Pump();
            EXPECT_TRUE(driver.Control(platform::kIdOk).enabled);
            driver.AnswerMessageBox(platform::kIdYes);
            driver.Click(platform::kIdCancel);
        });
        EXPECT_EQ(dialog.DoModal(), platform::kIdCancel);
        EXPECT_FALSE(driver.Stalled());
    }
}

TEST(DlgSetup, CloseAsksBeforeEndingAndNoKeepsTheDialog) {
    window::TestDriver driver;
    SetupPackage package;
    package.AddCopy("Editor");
    CDlgSetup dialog(package.ExeFolder());
    driver.Then([&] {
        driver.AnswerMessageBox(platform::kIdNo);
        driver.Click(platform::kIdCancel);
    });
    // This separate step runs after the first click has been answered with No, and it can run at
    // all only because the dialog is still open.
    driver.Then([&] {
        ASSERT_EQ(driver.MessageBoxes().size(), 1u);
        const window::MessageBoxRecord& box = driver.MessageBoxes()[0];
        EXPECT_EQ(box.text, Text(IDS_ABORT_QUESTION));
        EXPECT_EQ(box.caption, Text(IDS_MESSAGE_CAPTION));
        EXPECT_EQ(box.flags, 0x134u);
        EXPECT_NE(driver.TopDialog(), nullptr) << "No keeps the dialog open";
        driver.AnswerMessageBox(platform::kIdYes);
        driver.Click(platform::kIdCancel);
    });
    EXPECT_EQ(dialog.DoModal(), platform::kIdCancel);
    // One question for each click on Close: the first answered No, the second Yes.
    EXPECT_EQ(driver.MessageBoxes().size(), 2u);
}

TEST(DlgSetup, WithoutTargetsTellsSoAndClosesWithOk) {
    window::TestDriver driver;
    SetupPackage package; // no installed copy
    CDlgSetup dialog(package.ExeFolder());
    // The message about missing targets has already been shown when this step runs, so no answer
    // is queued for the click on Close.
    driver.Then([&] {
        EXPECT_FALSE(driver.Control(platform::kIdOk).enabled);
        EXPECT_EQ(driver.Control(IDC_GUIDE).text, Text(IDS_NO_TARGET_FOUND));
        driver.Click(platform::kIdCancel);
    });
    // The Cancel button was clicked, yet the result is OK: having nothing to install counts as a
    // normal end, and the result code stays 0.
    EXPECT_EQ(dialog.DoModal(), platform::kIdOk);
    ASSERT_EQ(driver.MessageBoxes().size(), 1u) << "the message comes first, Close asks nothing";
    EXPECT_EQ(driver.MessageBoxes()[0].text, Text(IDS_NO_TARGET_FOUND));
    EXPECT_EQ(driver.MessageBoxes()[0].flags, platform::kMbIconExclamation);
    EXPECT_EQ(dialog.GetResultCode(), 0);
}

TEST(DlgSetup, WithoutInstallIniEndsWithCancelAndNoMessage) {
    window::TestDriver driver;
    // A plain PackageFolder is used because the SetupPackage constructor would write an
    // Install.ini.
    PackageFolder empty;
    CDlgSetup dialog(empty.ExeFolder());
    // No step is queued that could close the dialog, so it has to end by itself.
    EXPECT_EQ(dialog.DoModal(), platform::kIdCancel);
    EXPECT_TRUE(driver.MessageBoxes().empty());
    EXPECT_FALSE(driver.Stalled());
}

TEST(DlgSetup, InstallWithNothingCheckedAsksWhetherToExit) {
    window::TestDriver driver;
    SetupPackage package;
    package.AddCopy("Editor");
    CDlgSetup dialog(package.ExeFolder());
    driver.Then([&] {
        // Rows start checked, so one toggle leaves the only row unchecked.
        driver.ToggleCheck(IDC_TARGET_LIST, 0);
        driver.Pump();
        dialog.RunInstall(); // the button is disabled; the run still guards itself
        ASSERT_EQ(driver.MessageBoxes().size(), 1u);
        EXPECT_EQ(driver.MessageBoxes()[0].text, Text(IDS_NO_DESTINATION_EXIT));
        EXPECT_EQ(driver.MessageBoxes()[0].flags, 0x124u);
        EXPECT_NE(driver.TopDialog(), nullptr) << "No (the default) returns to the dialog";
        // The first RunInstall had no queued answer and got the default No. With Yes waiting, the
        // second call ends the dialog, which DoModal reports as Cancel.
        driver.AnswerMessageBox(platform::kIdYes);
        dialog.RunInstall();
    });
    EXPECT_EQ(dialog.DoModal(), platform::kIdCancel);
}

TEST(DlgSetup, RunReportsEachTargetAndTheLastResult) {
    window::TestDriver driver;
    SetupPackage package("UpdateInfo=ON\n");
    package.AddFiles("V1", 2);
    package.Write("InstallList.txt", "ZORVA\n");
    // A: a read-only file in the way; B: a rebuild tool that fails; C: fine.
    const std::string a = package.AddCopy("A");
    testsupport::WriteFile(a + "/Protocol/File0.txt", "old");
    // Older than the package's file, so nothing is asked and the copy is tried.
    fs::last_write_time(a + "/Protocol/File0.txt",
                        fs::last_write_time(package.ExeFolder() + "SRC/V1/Protocol/File0.txt") -
                            std::chrono::hours(1));
    fs::permissions(a + "/Protocol/File0.txt", fs::perms::owner_read | fs::perms::group_read);
    const std::string b = package.AddCopy("B");
    fs::create_directories(b + "/Protocol/DB/ja");
    fs::copy_file(FAKE_KELVOST_BINARY, b + "/Kelvost.exe");
    package.AddCopy("C");
    ScopedEnv toolExit("FAKE_KELVOST_EXIT", std::string("1"));
    ScopedEnv toolRecord("FAKE_KELVOST_RECORD", package.targets / "record.txt");

    CDlgSetup dialog(package.ExeFolder());
    std::vector<std::string> statuses;
    std::vector<std::string> tips;
    // The line below the list as rows 1, 2 and 0 are selected in turn.
    std::vector<window::ControlState> reasonLines;
    window::Rect listRect;
    driver.Then([&] {
        driver.AnswerMessageBox(platform::kIdOk);
        driver.Click(platform::kIdOk);
        const window::ControlState list = driver.Control(IDC_TARGET_LIST);
        for (const auto& row : list.cells)
            statuses.push_back(row[2]);
        tips = list.tips;
        listRect = list.rect;
        for (int row : {1, 2, 0}) {
            driver.SelectRow(IDC_TARGET_LIST, row);
            reasonLines.push_back(driver.Control(IDC_ROW_REASON));
        }
        EXPECT_EQ(driver.Control(platform::kIdCancel).text, Text(IDS_CLOSE));
        EXPECT_TRUE(driver.Control(platform::kIdOk).enabled);
        EXPECT_TRUE(list.focused) << "after the run the focus is on the list";
        EXPECT_EQ(driver.Control(IDC_PROGRESS).position, 0);
        driver.Click(platform::kIdCancel); // the run has ended: no abort question
    });
    EXPECT_EQ(dialog.DoModal(), platform::kIdOk);
    EXPECT_EQ(statuses, (std::vector<std::string>{Text(IDS_INSTALL_FAILED), Text(IDS_DRIVER_UPDATE_FAILED),
                                                  Text(IDS_INSTALL_COMPLETED)}));
    ASSERT_EQ(driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(driver.MessageBoxes()[0].text, Text(IDS_SUMMARY_ERROR));
    EXPECT_EQ(driver.MessageBoxes()[0].flags, platform::kMbIconError);
    EXPECT_EQ(dialog.GetResultCode(), 3) << "a failed copy outweighs the failed update and the last success";
    // Each failed row keeps its first failure as its tip; the installed one has none.
    ASSERT_EQ(tips.size(), 3u);
    EXPECT_EQ(tips[0].rfind(platform::FormatText(IDS_ROW_REASON, ""), 0), 0u) << tips[0];
    EXPECT_NE(tips[0].find("File0.txt"), std::string::npos) << tips[0];
    EXPECT_EQ(tips[1], platform::FormatText(
                           IDS_ROW_REASON,
                           "the driver database update failed: the rebuild tool ended with exit code 1"));
    EXPECT_EQ(tips[2], "");
    // The selected row's reason stands on the line below the list, the same
    // text as its tip; where the list shows it below its rows itself, the
    // line is hidden.
    ASSERT_EQ(reasonLines.size(), 3u);
    const bool listShowsTips = window::ListView().ShowsTipBelowRows();
    for (std::size_t i = 0; i < reasonLines.size(); ++i) {
        SCOPED_TRACE(i);
        const window::ControlState& line = reasonLines[i];
        ASSERT_TRUE(line.exists);
        EXPECT_EQ(line.text, tips[(i + 1) % 3]);
        EXPECT_EQ(line.visible, !listShowsTips);
        if (!listShowsTips) {
            EXPECT_GE(line.rect.top, listRect.bottom) << "the line is below the list, not over it";
            EXPECT_GE(line.rect.Width(), listRect.Width());
        }
    }
    EXPECT_EQ(testsupport::ReadFile(a + "/Protocol/File0.txt"), std::string("old"));
    EXPECT_TRUE(fs::exists(package.targets / "C/Protocol/File1.txt"));
    EXPECT_TRUE(fs::exists(package.targets / "record.txt")) << "B's tool ran";
}

// A cell its column cuts shows whole where the pointer rests on its row; one
// that fits, or an empty one, adds nothing.
TEST(DlgSetup, APointerOnARowShowsItsCutCellsWhole) {
    window::TestDriver driver;
    SetupPackage package;
    package.AddFiles("V1", 1);
    package.AddCopy(std::string(120, 'L'));
    CDlgSetup dialog(package.ExeFolder());
    window::ControlState list;
    driver.Then([&] {
        list = driver.Control(IDC_TARGET_LIST);
        driver.Click(platform::kIdCancel);
    });
    dialog.DoModal();
    ASSERT_EQ(list.cells.size(), 1u);
    ASSERT_EQ(list.pointerTips.size(), 1u);
    if (window::ListView().ShowsTipBelowRows()) {
        EXPECT_EQ(list.pointerTips[0], "") << "the terminal has no pointer tips";
        return;
    }
    const std::string& tip = list.pointerTips[0];
    EXPECT_NE(tip.find(Text(IDS_COLUMN_SOFTWARE) + ": " + list.cells[0][0]), std::string::npos) << tip;
    EXPECT_NE(tip.find(Text(IDS_COLUMN_DESTINATION) + ": " + list.cells[0][1]), std::string::npos) << tip;
    EXPECT_NE(list.cells[0][1].find(std::string(120, 'L')), std::string::npos) << list.cells[0][1];
    EXPECT_EQ(tip.find(Text(IDS_COLUMN_STATUS) + ":"), std::string::npos) << "the empty Status adds nothing";
}

// Two rows with one install folder: the first is installed, the second is
// not installed again and its Status says why; the run still ends well.
TEST(DlgSetup, ASecondRowWithTheSameFolderIsNotInstalledAgain) {
    window::TestDriver driver;
    SetupPackage package;
    package.AddFiles("V1", 2);
    const std::string a = package.AddCopy("A");
    package.registry.Add(UninstallValues("B " + package.registry.Tag(), a, "1.00"));
    CDlgSetup dialog(package.ExeFolder());
    std::vector<std::string> statuses;
    driver.Then([&] {
        driver.AnswerMessageBox(platform::kIdOk);
        driver.Click(platform::kIdOk);
        for (const auto& row : driver.Control(IDC_TARGET_LIST).cells)
            statuses.push_back(row[2]);
        driver.Click(platform::kIdCancel);
    });
    EXPECT_EQ(dialog.DoModal(), platform::kIdOk);
    EXPECT_EQ(statuses,
              (std::vector<std::string>{Text(IDS_INSTALL_COMPLETED), Text(IDS_STATUS_SAME_FOLDER)}));
    ASSERT_EQ(driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(driver.MessageBoxes()[0].text, Text(IDS_SUMMARY_SUCCESS));
    EXPECT_TRUE(fs::exists(a + "/Protocol/File1.txt"));
}

// Only a driver-database update failed: Close ends at once with 4, the code
// of /p and --unattended for it, also when a later target succeeds.
TEST(DlgSetup, AFailedDatabaseUpdateAloneEndsWithFour) {
    window::TestDriver driver;
    SetupPackage package("UpdateInfo=ON\n");
    package.AddFiles("V1", 1);
    package.Write("InstallList.txt", "ZORVA\n");
    const std::string a = package.AddCopy("A");
    fs::create_directories(a + "/Protocol/DB/ja");
    fs::copy_file(FAKE_KELVOST_BINARY, a + "/Kelvost.exe");
    package.AddCopy("B");
    ScopedEnv toolExit("FAKE_KELVOST_EXIT", std::string("1"));
    CDlgSetup dialog(package.ExeFolder());
    driver.Then([&] {
        driver.AnswerMessageBox(platform::kIdOk);
        driver.Click(platform::kIdOk);
        driver.Click(platform::kIdCancel);
    });
    EXPECT_EQ(dialog.DoModal(), platform::kIdOk);
    EXPECT_EQ(dialog.GetResultCode(), 4);
    ASSERT_EQ(driver.MessageBoxes().size(), 1u) << "no abort question after the run";
    EXPECT_EQ(driver.MessageBoxes()[0].text, Text(IDS_SUMMARY_ERROR));
}

TEST(DlgSetup, CloseDuringTheFirstTargetAbortsTheRest) {
    window::TestDriver driver;
    SetupPackage package;
    package.AddFiles("V1", 3);
    package.AddCopy("A");
    package.AddCopy("B");
    package.AddCopy("C");
    CDlgSetup dialog(package.ExeFolder());
    std::vector<std::string> statuses;
    driver.Then([&] {
        // The first pump of the run comes after the first copied file.
        driver.DuringPump([&] {
            EXPECT_EQ(driver.Control(platform::kIdCancel).text, Text(IDS_CANCEL));
            driver.Click(platform::kIdCancel); // only asks for the abort
        });
        driver.Click(platform::kIdOk);
        for (const auto& row : driver.Control(IDC_TARGET_LIST).cells)
            statuses.push_back(row[2]);
        driver.Click(platform::kIdCancel); // the user has cancelled already: no question
    });
    EXPECT_EQ(dialog.DoModal(), platform::kIdCancel);
    EXPECT_EQ(statuses, (std::vector<std::string>{Text(IDS_INSTALL_COMPLETED), Text(IDS_INSTALL_ABORTED),
                                                  Text(IDS_INSTALL_ABORTED)}));
    ASSERT_EQ(driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(driver.MessageBoxes()[0].text, Text(IDS_INSTALL_ABORTED));
    EXPECT_EQ(driver.MessageBoxes()[0].flags, platform::kMbIconExclamation);
    EXPECT_TRUE(fs::exists(package.targets / "A/Protocol/File2.txt")) << "the first target ran to its end";
    EXPECT_FALSE(fs::exists(package.targets / "B/Protocol"));
}

TEST(DlgSetup, ProgressIsWeightedByFileCountsAndSuccessEndsWithOk) {
    window::TestDriver driver;
    SetupPackage package("SRCCount=2\n");
    // Two targets of two versions: 10 and 5 files.
    package.WriteInstallIni("[Install]\nAppCount=1\n[Install@0]\n" +
                            Both("SearchString", package.registry.Tag()) +
                            "SRCCount=2\n[Install@0SRC0]\nSupportVerLast=2.00\nSRC=SRC/V1\n"
                            "[Install@0SRC1]\nSupportVerOld=2.00\nSRC=SRC/V2\n");
    package.AddFiles("V1", 10);
    package.AddFiles("V2", 5);
    // AddCopy would register both copies as 1.00. Version 1.00 falls in the range up to 2.00 and
    // gets V1, while 2.50 falls in the range from 2.00 and gets V2.
    fs::create_directories(package.targets / "One");
    fs::create_directories(package.targets / "Two");
    package.registry.Add(UninstallValues("One " + package.registry.Tag(), package.targets / "One", "1.00"));
    package.registry.Add(UninstallValues("Two " + package.registry.Tag(), package.targets / "Two", "2.50"));
    CDlgSetup dialog(package.ExeFolder());
    // Declared outside the step so that it outlives the lambda: a callback still queued after the
    // click refers to it.
    std::unique_ptr<ProgressRecorder> recorder;
    driver.Then([&] {
        // Made inside the step because the progress bar can be read only while the dialog is open,
        // and before the click so that the first pump is caught.
        recorder = std::make_unique<ProgressRecorder>(driver);
        driver.AnswerMessageBox(platform::kIdOk);
        driver.Click(platform::kIdOk);
        recorder->stopped = true;
        EXPECT_TRUE(dialog.IsFinished());
        // DoModal still returns OK for this click on the Cancel button, because the run finished
        // successfully.
        driver.Click(platform::kIdCancel); // no question after a successful run
    });
    EXPECT_EQ(dialog.DoModal(), platform::kIdOk);
    EXPECT_EQ(dialog.GetResultCode(), 0);
    ASSERT_TRUE(recorder);
    // Each target counts its files plus one: 10 + 1 = 11 for One and 5 + 1 = 6 for Two, together
    // 17. The bar therefore passes 11 after the first target and reaches 17 after the second.
    EXPECT_EQ(recorder->upper, 17);
    EXPECT_TRUE(Contains(recorder->positions, 11)) << "after the first target";
    EXPECT_TRUE(Contains(recorder->positions, 17)) << "after the second target";
    ASSERT_EQ(driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(driver.MessageBoxes()[0].text, Text(IDS_SUMMARY_SUCCESS));
    EXPECT_EQ(driver.MessageBoxes()[0].flags, platform::kMbIconInformation);
    EXPECT_TRUE(fs::exists(package.targets / "One/Protocol/File9.txt"));
    EXPECT_TRUE(fs::exists(package.targets / "Two/Protocol/File4.txt"));
    // V1 has a File5.txt and V2 ends at File4.txt, so its absence shows that Two was served from
    // V2 only.
    EXPECT_FALSE(fs::exists(package.targets / "Two/Protocol/File5.txt"));
}

// A row that no source range serves, one whose source folder is missing and
// one without an install folder are offered but never installed: nothing of the package lands in them, no
// rebuild tool runs, and the run fails.
TEST(DlgSetup, RowsWithoutAUsableSourceFolderFailWithNothingCopied) {
    window::TestDriver driver;
    SetupPackage package("UpdateInfo=ON\n");
    package.WriteInstallIni(
        "[Install]\nVersion=1.00\nAppCount=1\nSearchMethod=DisplayName\n" + Both("Maker", "M1") +
        Both("Protocol", "Serial") + "[Install@0]\n" + Both("SearchString", package.registry.Tag()) +
        "UpdateInfo=ON\nSRCCount=1\n[Install@0SRC0]\nSupportVerLast=2.00\nSRC=SRC/Missing\n");
    package.Write("InstallList.txt", "ZORVA\n");
    package.AddFiles("V1", 2);
    const std::string missingSource = package.AddCopy("A"); // 1.00: SRC/Missing, which is not there
    const std::string noRange = package.targets / "B";      // 2.50: no range holds it
    fs::create_directories(noRange);
    package.registry.Add(UninstallValues("B " + package.registry.Tag(), noRange, "2.50"));
    // C: an Uninstall entry without InstallLocation.
    package.registry.Add(UninstallValues("C " + package.registry.Tag(), std::nullopt, "1.00"));
    for (const std::string& folder : {missingSource, noRange})
        fs::copy_file(FAKE_KELVOST_BINARY, folder + "/Kelvost.exe");
    ScopedEnv toolRecord("FAKE_KELVOST_RECORD", package.targets / "record.txt");

    CDlgSetup dialog(package.ExeFolder());
    std::vector<std::string> statuses;
    driver.Then([&] {
        driver.AnswerMessageBox(platform::kIdOk);
        driver.Click(platform::kIdOk);
        for (const auto& row : driver.Control(IDC_TARGET_LIST).cells)
            statuses.push_back(row[2]);
        driver.Click(platform::kIdCancel);
    });
    EXPECT_EQ(dialog.DoModal(), platform::kIdOk);
    EXPECT_EQ(statuses, (std::vector<std::string>{Text(IDS_INSTALL_FAILED), Text(IDS_INSTALL_FAILED),
                                                  Text(IDS_INSTALL_FAILED)}));
    ASSERT_EQ(driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(driver.MessageBoxes()[0].text, Text(IDS_SUMMARY_ERROR));
    EXPECT_EQ(driver.MessageBoxes()[0].flags, platform::kMbIconError);
    EXPECT_EQ(dialog.GetResultCode(), 3);
    for (const std::string& folder : {missingSource, noRange}) {
        SCOPED_TRACE(folder);
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"Kelvost.exe"});
    }
    EXPECT_FALSE(fs::exists(package.targets / "record.txt")) << "a rebuild tool ran";
}

// Writes `destination` newer than the package file `packageFile`.
void WriteNewer(const std::string& destination, const std::string& packageFile) {
    testsupport::WriteFile(destination, "newer");
    fs::last_write_time(destination, fs::last_write_time(packageFile) + std::chrono::hours(1));
}

// Installs every row answering No to the one question and OK to the summary;
// the Status texts afterwards. The dialog ends with Close.
std::vector<std::string> InstallAnsweringNo(window::TestDriver& driver, CDlgSetup& dialog) {
    std::vector<std::string> statuses;
    driver.Then([&] {
        driver.AnswerMessageBox(platform::kIdNo); // the newer file or folder
        driver.AnswerMessageBox(platform::kIdOk); // the summary
        driver.Click(platform::kIdOk);
        for (const auto& row : driver.Control(IDC_TARGET_LIST).cells)
            statuses.push_back(row[2]);
        driver.Click(platform::kIdCancel);
    });
    EXPECT_EQ(dialog.DoModal(), platform::kIdOk);
    return statuses;
}

// The engine asks by kind and path; the dialog shows string 107 with the
// path, Yes and No with No preselected, and a No keeps the newer file.
TEST(DlgSetup, NewerFileIsAskedWithString107AndNoKeepsIt) {
    window::TestDriver driver;
    SetupPackage package;
    package.AddFiles("V1", 1);
    package.Write("SRC/V1/readme.txt", "read me");
    const std::string target = package.AddCopy("A");
    const std::string newer = testsupport::TempFolder::Native(target + "/readme.txt");
    WriteNewer(newer, package.ExeFolder() + "SRC/V1/readme.txt");
    CDlgSetup dialog(package.ExeFolder());
    const std::vector<std::string> statuses = InstallAnsweringNo(driver, dialog);
    ASSERT_EQ(driver.MessageBoxes().size(), 2u);
    EXPECT_EQ(driver.MessageBoxes()[0].text, platform::FormatText(IDS_OVERWRITE_FILE, newer));
    EXPECT_EQ(driver.MessageBoxes()[0].caption, Text(IDS_MESSAGE_CAPTION));
    EXPECT_EQ(driver.MessageBoxes()[0].flags, 0x124u); // Yes/No, question mark, No by default
    // Kept is the user's choice: the run succeeded, but not as a whole.
    EXPECT_EQ(driver.MessageBoxes()[1].text, platform::FormatText(IDS_SUMMARY_KEPT, "1"));
    EXPECT_EQ(driver.MessageBoxes()[1].flags, platform::kMbIconExclamation);
    EXPECT_EQ(statuses, std::vector<std::string>{platform::FormatText(IDS_COMPLETED_FILES_KEPT, "1")});
    EXPECT_EQ(dialog.GetResultCode(), 0);
    EXPECT_EQ(testsupport::ReadFile(newer), std::string("newer"));
    EXPECT_EQ(testsupport::ReadFile(target + "/Protocol/File0.txt"), std::string("file 0"));
}

// One newer file in "Protocol" keeps the whole folder on a No: the row says
// that the new driver is not installed; the exit code stays 0.
TEST(DlgSetup, AKeptProtocolFolderSaysTheDriverIsNotInstalled) {
    window::TestDriver driver;
    SetupPackage package;
    package.AddFiles("V1", 2);
    const std::string target = package.AddCopy("A");
    WriteNewer(testsupport::TempFolder::Native(target + "/Protocol/File0.txt"),
               package.ExeFolder() + "SRC/V1/Protocol/File0.txt");
    CDlgSetup dialog(package.ExeFolder());
    const std::vector<std::string> statuses = InstallAnsweringNo(driver, dialog);
    ASSERT_EQ(driver.MessageBoxes().size(), 2u);
    EXPECT_EQ(
        driver.MessageBoxes()[0].text,
        platform::FormatText(IDS_OVERWRITE_FOLDER, testsupport::TempFolder::Native(target + "/Protocol")));
    EXPECT_EQ(driver.MessageBoxes()[1].text, platform::FormatText(IDS_SUMMARY_KEPT, "1"));
    EXPECT_EQ(statuses, std::vector<std::string>{platform::FormatText(IDS_DRIVER_NOT_INSTALLED_KEPT, "1")});
    EXPECT_FALSE(fs::exists(target + "/Protocol/File1.txt")) << "the kept folder got nothing of the package";
    EXPECT_EQ(dialog.GetResultCode(), 0);
}

} // namespace

namespace {

std::string Certificate(const std::string& name) {
    return std::string(QUARNEL_TEST_CERTIFICATES) + "/" + name;
}

// The line below the explanation of a dialog told `signature`.
std::string SignerLine(const PackageSignature& signature) {
    window::TestDriver driver;
    const SetupPackage package;
    CDlgSetup dialog(package.ExeFolder());
    std::string line;
    driver.Then([&] {
        const window::ControlState shown = driver.Control(IDC_SIGNER);
        EXPECT_TRUE(shown.visible);
        line = shown.text;
        driver.Click(platform::kIdCancel);
    });
    dialog.SetPackageSignature(signature);
    dialog.DoModal();
    return line;
}

} // namespace

// Who signed the package, as the start verified it: the signer's name and
// organisation, or "not signed" for an unsigned package, in the language of
// the dialog.
TEST(DlgSetup, ShowsThePackagesSignerOrThatItIsNotSigned) {
    TrustTestAuthority(Certificate("ca.pem"));
    for (platform::Language language : {platform::Language::English, platform::Language::Japanese}) {
        SCOPED_TRACE(testsupport::LanguageName(language));
        testsupport::ScopedLanguage scoped(language);
        if (!scoped.Active())
            continue; // the language is fixed for this process
        SetupPackage package;
        package.AddFiles("V1", 2);
        const PackageSignature unsignedPackage = VerifyPackage(package.ExeFolder(), Certificate("ca.pem"));
        ASSERT_EQ(unsignedPackage.state, PackageSignature::State::Unsigned);
        EXPECT_EQ(SignerLine(unsignedPackage),
                  platform::FormatText(IDS_PACKAGE_SIGNER, Text(IDS_NOT_SIGNED)));

        platform::Signer signer;
        std::string why;
        ASSERT_TRUE(
            SignPackage(package.ExeFolder(), Certificate("signer.p12"), Certificate("password"), signer, why))
            << why;
        const PackageSignature signedPackage = VerifyPackage(package.ExeFolder(), Certificate("ca.pem"));
        ASSERT_EQ(signedPackage.state, PackageSignature::State::Verified) << signedPackage.why;
        EXPECT_EQ(SignerLine(signedPackage),
                  platform::FormatText(IDS_PACKAGE_SIGNER, "Quarnel signer, Quarnel Test Makers"));

        // A signature that does not verify never reaches the dialog (the start
        // ends first); told one anyway, the dialog names no signer.
        testsupport::WriteFile(package.ExeFolder() + "SRC/V1/Protocol/File0.txt", "changed");
        const PackageSignature failed = VerifyPackage(package.ExeFolder(), Certificate("ca.pem"));
        ASSERT_EQ(failed.state, PackageSignature::State::Failed);
        EXPECT_EQ(SignerLine(failed), platform::FormatText(IDS_PACKAGE_SIGNER, Text(IDS_NOT_SIGNED)));
    }
}
