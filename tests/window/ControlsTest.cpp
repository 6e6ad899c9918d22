// The control wrappers on the controls of the templates.
#include <gtest/gtest.h>

#include "WindowTestResource.h"
#include "window/Dialog.h"
#include "window/ListView.h"
#include "window/ProgressBar.h"
#include "window/TestDriver.h"

namespace {

// Tests the progress bar and list view wrappers on a real dialog. The dialog ties its two members
// to template controls in its data exchange, so a test has to create the dialog before using them.
// Changes are made through the wrappers or, as a user would, through the TestDriver, and are then
// read back from either side to show that both see the same control.
class ControlsDialog : public window::Dialog {
public:
    ControlsDialog() : Dialog(IDD_TEST_DIALOG) {}
    window::ProgressBar progress;
    window::ListView list;

protected:
    void DoDataExchange(window::DataExchange& exchange) override {
        exchange.Control(IDC_TEST_PROGRESS, progress);
        exchange.Control(IDC_TEST_LIST, list);
    }
};

TEST(ProgressBar, PositionsStayInsideTheRange) {
    window::TestDriver driver;
    ControlsDialog dialog;
    ASSERT_TRUE(dialog.Create());
    dialog.progress.SetRange32(0, 302);
    struct Step {
        int set;
        int previous;
        int now;
    };
    // The steps build on each other: each previous value is the position the step before left. 400
    // is held at the upper limit 302, which is itself a valid position, and -5 at 0.
    for (const Step& s : {Step{0, 0, 0}, Step{301, 0, 301}, Step{400, 301, 302}, Step{-5, 302, 0}}) {
        EXPECT_EQ(dialog.progress.SetPos(s.set), s.previous) << s.set;
        EXPECT_EQ(dialog.progress.GetPos(), s.now) << s.set;
    }
    dialog.progress.SetRange16(0, 100);
    // Starting at -1 makes a GetRange that writes nothing fail the checks below.
    int lower = -1, upper = -1;
    dialog.progress.GetRange(lower, upper);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 100);
    EXPECT_EQ(driver.Control(IDC_TEST_PROGRESS).upper, 100);
}

TEST(ListView, CheckBoxesAreStateImagesAndEveryChangeIsReported) {
    window::TestDriver driver;
    ControlsDialog dialog;
    ASSERT_TRUE(dialog.Create());
    dialog.ShowWindow(window::kSwShow); // a person reaches only what is shown
    window::ListView& list = dialog.list;
    window::ListColumn column;
    column.mask = window::kLvcfText | window::kLvcfWidth;
    column.text = "Software";
    column.width = 80;
    EXPECT_EQ(list.InsertColumn(0, column), 0);
    window::ListItem item;
    item.mask = window::kLvifText;
    item.text = "before check boxes";
    EXPECT_EQ(list.InsertItem(item), 0);
    EXPECT_EQ(list.GetCheck(0), -1); // no check box yet

    // Combining with the current value keeps extended styles that are already set.
    list.SetExtendedStyle(0, list.GetExtendedStyle() | window::kLvsExCheckBoxes);
    item.item = 1;
    item.text = "after";
    EXPECT_EQ(list.InsertItem(item), 1);
    // The item inserted before the style was set gains an unchecked box too: its answer goes from
    // -1 to 0.
    EXPECT_EQ(list.GetCheck(0), 0);
    EXPECT_EQ(list.GetCheck(1), 0);

    EXPECT_TRUE(list.SetCheck(1, true));
    EXPECT_EQ(list.GetCheck(1), 1);
    // Toggles from the user's side, so the wrapper must report a change it did not make itself.
    EXPECT_TRUE(driver.ToggleCheck(IDC_TEST_LIST, 1));
    EXPECT_EQ(list.GetCheck(1), 0);
    EXPECT_EQ(driver.Control(IDC_TEST_LIST).checks, (std::vector<int>{0, 0}));
    EXPECT_EQ(list.GetItemText(1, 0), "after");
    EXPECT_EQ(list.GetItemCount(), 2);
    EXPECT_TRUE(list.DeleteAllItems());
    EXPECT_EQ(list.GetItemCount(), 0);
}

} // namespace
