// The terminal side: template layouts in both languages, and what happens
// without a usable terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

#include "installer/resources/resource.h"
#include "platform/MessageBox.h"
#include "support/Fixtures.h"
#include "support/ScopedLocale.h"
#include "window/Dialog.h"
#include "window/TestDriver.h"

namespace {

// Checks the terminal form of the window layer from two sides. Dialogs are created under an
// English or Japanese locale and their controls read back through a TestDriver, to be compared
// with a table of expected classes, texts, pixel rectangles and styles. Then standard input is
// swapped for /dev/null, with no driver present, and the same kinds of dialog must refuse to open
// while a message box still returns an answer. The locale, the driver and the replaced input are
// scoped objects, so each must be set up before the dialog that depends on it.
TEST(TerminalTemplates, ControlsComeFromTheTemplateOfTheUserInterfaceLanguage) {
    // Pixels are 1.5 per dialog unit: cells of 4 x 8 units are 6 x 12 pixels.
    struct Case {
        const char* locale;
        unsigned dialog;
        int id;
        const char* className;
        const char* text;
        // Edges in pixels, not a position and size: IDC_INIT_STATUS runs from 40 to 52, which is
        // 12 pixels or one cell row.
        window::Rect rect;
        // Bits that must be set; others the control has are ignored, so 0 makes no demand on the
        // style.
        unsigned long styleBits;
    };
    const Case cases[] = {
        {"C", IDD_SETUP, IDC_EXPLANATION, "Static", "Static", {10, 6, 568, 48}, window::kWsGroup},
        {"C", IDD_SETUP, IDC_TARGET_LIST, "SysListView32", "", {10, 91, 567, 202}, window::kWsBorder},
        {"C", IDD_SETUP, IDC_SUPPORT_LINK, "Static", "Connect to Support Site", {25, 259, 150, 274}, 0},
        {"C",
         IDD_SETUP,
         platform::kIdOk,
         "Button",
         "Install",
         {330, 258, 433, 279},
         window::kWsTabStop | window::kBsDefPushButton},
        {"C", IDD_INIT, IDC_INIT_STATUS, "Static", "static", {10, 40, 487, 52}, window::kSsRight},
        {"ja_JP.UTF-8",
         IDD_SETUP,
         IDC_SUPPORT_LINK,
         "Static",
         "弊社サポートサイトに接続",
         {25, 267, 150, 282},
         0},
        {"ja_JP.UTF-8",
         IDD_SETUP,
         platform::kIdCancel,
         "Button",
         "閉じる",
         {450, 265, 553, 286},
         window::kWsTabStop},
        {"ja_JP.UTF-8",
         IDD_INIT,
         IDC_INIT_PROGRESS,
         "msctls_progress32",
         "",
         {10, 10, 561, 31},
         window::kWsBorder},
    };
    for (const Case& c : cases) {
        // Must precede the dialog, since the language in force at creation picks the template; it
        // lasts for one case only.
        testsupport::ScopedLocale language(std::string(c.locale));
        window::TestDriver driver;
        window::Dialog dialog(c.dialog);
        ASSERT_TRUE(dialog.Create());
        window::ControlState control = driver.Control(c.id);
        // Stops the whole test, because the comparisons below mean nothing for a control that was
        // not found.
        ASSERT_TRUE(control.exists) << c.locale << " " << c.id;
        EXPECT_EQ(control.className, c.className) << c.id;
        EXPECT_EQ(control.text, c.text) << c.id;
        EXPECT_EQ(control.rect.left, c.rect.left) << c.locale << " " << c.id;
        EXPECT_EQ(control.rect.top, c.rect.top) << c.locale << " " << c.id;
        EXPECT_EQ(control.rect.right, c.rect.right) << c.locale << " " << c.id;
        EXPECT_EQ(control.rect.bottom, c.rect.bottom) << c.locale << " " << c.id;
        EXPECT_EQ(control.style & c.styleBits, c.styleBits) << c.id;
        EXPECT_TRUE(control.visible);
    }
}

// Standard input replaced by /dev/null for the life of the object.
class NoTerminal {
public:
    // The duplicate is taken in the initialiser, before descriptor 0 is overwritten; afterwards it
    // is the only way back to the original input.
    NoTerminal() : saved(dup(0)) {
        int null = open("/dev/null", O_RDONLY);
        dup2(null, 0);
        close(null);
    }
    ~NoTerminal() {
        // Puts the original input back on descriptor 0 even when an assertion ends the test early.
        dup2(saved, 0);
        close(saved);
    }

private:
    int saved;
};

TEST(TerminalWithoutTerminal, DialogsFailAtOnceWithOneLineAndBoxesAnswerTheirDefault) {
    NoTerminal noTerminal;
    window::Dialog modal(IDD_SETUP);
    // Each capture is read back before the next begins, so every newline count belongs to one
    // call.
    testing::internal::CaptureStderr();
    EXPECT_EQ(modal.DoModal(), -1);
    std::string modalError = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(modalError.begin(), modalError.end(), '\n'), 1) << modalError;

    window::Dialog modeless(IDD_INIT);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(modeless.Create());
    EXPECT_FALSE(modeless.Exists());
    std::string modelessError = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(modelessError.begin(), modelessError.end(), '\n'), 1) << modelessError;

    testing::internal::CaptureStderr();
    // With Yes and No shown, kMbDefButton2 makes No the default, hence kIdNo below without anybody
    // answering.
    int answer =
        window::MessageBox(nullptr, "Do you want to abort the installation?", "IODriver Installer",
                           platform::kMbYesNo | platform::kMbIconExclamation | platform::kMbDefButton2);
    std::string boxText = testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, platform::kIdNo);
    EXPECT_NE(boxText.find("Do you want to abort the installation?"), std::string::npos);
}

} // namespace
