// The terminal's table of control kinds: each control of a dialog finds its
// entry when the dialog is made, and the entry decides focus, presses and
// layout; a class without an entry is drawn as text and does nothing else.
#include <gtest/gtest.h>

#include <string>

#include "WindowTestResource.h"
#include "support/ScopedLocale.h"
#include "window/Dialog.h"
#include "window/TestDriver.h"
#include "window/terminal/ControlKind.h"

namespace {

using namespace window::terminal;
using window::NativeWindow;

TEST(ControlKind, EachControlFindsItsEntryWhenItsDialogIsMade) {
    testsupport::ScopedLocale locale(std::string("C.UTF-8"));
    window::TestDriver driver;
    window::Dialog dialog(IDD_TEST_DIALOG);
    ASSERT_TRUE(dialog.Create());
    struct Case {
        int id;
        const char* className;
        bool takesFocus;
        int pressed; // the notification, -1 for none
        unsigned fitting;
    };
    const Case cases[] = {
        {IDC_TEST_EXPLANATION, "Static", false, -1, kFitsText | kGrowsAcross},
        {IDC_TEST_LIST, "SysListView32", true, -1, kGrowsAcross | kGrowsDown},
        {IDC_TEST_PROGRESS, "msctls_progress32", false, -1, kGrowsAcross},
        {1, "Button", true, window::kBnClicked, kFitsLabel},
        {2, "Button", true, window::kBnClicked, kFitsLabel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        NativeWindow* control = dialog.GetDlgItem(c.id);
        ASSERT_NE(control, nullptr);
        ASSERT_NE(control->kind, nullptr) << "no entry found when the dialog was made";
        EXPECT_EQ(control->kind, &KindOf(control->className));
        EXPECT_EQ(std::string(control->kind->className), c.className);
        EXPECT_EQ(control->kind->TakesFocus(*control), c.takesFocus);
        EXPECT_EQ(control->kind->Pressed(*control), c.pressed);
        EXPECT_EQ(control->kind->fitting, c.fitting);
        EXPECT_EQ(control->kind->pushButton, std::string(c.className) == "Button");
    }
    // A static text answers presses and takes the focus only with SS_NOTIFY (the link).
    NativeWindow* link = dialog.GetDlgItem(IDC_TEST_LINK);
    EXPECT_FALSE(link->kind->TakesFocus(*link));
    EXPECT_EQ(link->kind->Pressed(*link), -1);
    link->style |= window::kSsNotify;
    EXPECT_TRUE(link->kind->TakesFocus(*link));
    EXPECT_EQ(link->kind->Pressed(*link), window::kStnClicked);
}

TEST(ControlKind, AClassWithoutAnEntryIsPlainText) {
    NativeWindow edit;
    edit.className = "Edit";
    edit.text = "typed";
    const ControlKind& kind = Kind(edit);
    EXPECT_EQ(&kind, &KindOf("SysTreeView32")) << "every unknown class shares the plain entry";
    EXPECT_FALSE(kind.TakesFocus(edit));
    EXPECT_EQ(kind.Pressed(edit), -1);
    EXPECT_FALSE(kind.OnKey(edit, Key::Enter));
    EXPECT_FALSE(kind.pushButton);
    EXPECT_EQ(kind.fitting, kKeepsCells);

    // It draws its text, and nothing else.
    struct Recorder : Painter {
        std::u32string written;
        int Put(int, int, const std::u32string& text, int, unsigned) override {
            written += text;
            return static_cast<int>(text.size());
        }
        void Frame(const Area&, const std::u32string&) override { written += U"<frame>"; }
    } recorder;
    int listTop = 0;
    kind.Draw(recorder, edit, Area{0, 0, 1, 10}, false, listTop);
    EXPECT_EQ(recorder.written, U"typed");
}

} // namespace
