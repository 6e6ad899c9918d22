// CListCtrlEx: veto, lock, notices to the owner, and the filling operations,
// driven as a user would click the list.
#include <gtest/gtest.h>

#include "HostDialog.h"
#include "window/TestDriver.h"

namespace {

using Checks = std::vector<int>;

// Each test starts from a created, visible dialog whose list has three unchecked rows and whose
// record of notices is empty. No owner is set here, so a test that wants veto and notices calls
// SetOwner itself. The driver toggles or selects rows, and Pump then delivers what was posted, so
// a test pumps before it compares the notices.
struct ListFixture : testing::Test {
    window::TestDriver driver;
    HostDialog host;

    void SetUp() override {
        ASSERT_TRUE(host.Create());
        host.ShowWindow(window::kSwShow);
        host.FillRows(3);
        driver.Pump();
        // Cleared after the pump, so that nothing posted while the rows were filled is counted in
        // a test.
        host.notices.clear();
    }
};

TEST_F(ListFixture, VetoedCheckIsRemovedAndTheOwnerHearsOfItOnlyAfterwards) {
    host.list.SetOwner(&host);
    // Only row 1 is refused, the row toggled next.
    host.mayCheck = {true, false, true};
    // True although the check does not stay: the result tells that the click was made, not that it
    // was accepted.
    ASSERT_TRUE(driver.ToggleCheck(IDC_TARGET_LIST, 1));
    EXPECT_EQ(host.Checks(), (Checks{0, 0, 0}));
    EXPECT_TRUE(host.notices.empty()) << "posted, not sent";
    driver.Pump();
    // One notice, for the removal, and the owner sees the row unchecked.
    EXPECT_EQ(host.notices, (std::vector<Checks>{{0, 0, 0}}));
}

TEST_F(ListFixture, EveryAcceptedChangePostsOneNotice) {
    host.list.SetOwner(&host);
    struct Step {
        const char* what;
        int row;
        Checks after;
    };
    // The steps share one list and build on each other: checking row 2 after row 0 gives 1,0,1,
    // and unchecking row 0 leaves 0,0,1. A selection changes no check but still has to post.
    const Step steps[] = {
        {"check", 0, {1, 0, 0}},
        {"check", 2, {1, 0, 1}},
        {"uncheck", 0, {0, 0, 1}},
        {"select", 1, {0, 0, 1}},
    };
    for (const Step& s : steps) {
        host.notices.clear();
        bool done = std::string(s.what) == "select" ? driver.SelectRow(IDC_TARGET_LIST, s.row)
                                                    : driver.ToggleCheck(IDC_TARGET_LIST, s.row);
        ASSERT_TRUE(done) << s.what << " " << s.row;
        driver.Pump();
        EXPECT_EQ(host.Checks(), s.after) << s.what << " " << s.row;
        ASSERT_FALSE(host.notices.empty()) << s.what << " " << s.row;
        EXPECT_EQ(host.notices.back(), s.after);
    }
}

TEST_F(ListFixture, LockedListRevertsEveryToggleAndPostsNothing) {
    host.list.SetOwner(&host);
    host.list.SetCheck(0, true);
    host.list.SetCheck(2, true);
    // The two checks above are program changes made before the lock; their notices are delivered
    // and dropped so that the final empty record speaks for the locked period alone.
    driver.Pump();
    host.notices.clear();

    host.list.SetLocked(true);
    // Against the snapshot 1,0,1 this tries both directions, and row 1 twice, so a revert must
    // hold for a repeated toggle too.
    for (int row : {0, 1, 2, 1})
        EXPECT_TRUE(driver.ToggleCheck(IDC_TARGET_LIST, row));
    host.list.SetCheck(0, false); // the program is held to the snapshot too
    driver.SelectRow(IDC_TARGET_LIST, 2);
    driver.Pump();
    EXPECT_EQ(host.Checks(), (Checks{1, 0, 1}));
    EXPECT_TRUE(host.notices.empty());

    host.list.SetLocked(false);
    EXPECT_EQ(host.Checks(), (Checks{1, 0, 1})) << "unlocking restores nothing";
    // Toggles count again once unlocked: 1,0,1 becomes 1,1,1, with exactly one notice.
    driver.ToggleCheck(IDC_TARGET_LIST, 1);
    driver.Pump();
    EXPECT_EQ(host.notices, (std::vector<Checks>{{1, 1, 1}}));
}

TEST_F(ListFixture, RepeatedLockKeepsTheFirstSnapshot) {
    host.list.SetOwner(&host);
    host.list.SetLocked(true);
    // A row added while locked is outside the snapshot and left alone; a
    // second lock must not take a new snapshot that would include it.
    host.list.SetCell(3, 0, "added", -1, -1);
    host.list.SetLocked(true);
    EXPECT_TRUE(driver.ToggleCheck(IDC_TARGET_LIST, 3));
    EXPECT_TRUE(driver.ToggleCheck(IDC_TARGET_LIST, 0));
    // Row 3 keeps its check while row 0 is reverted. Had the second lock taken a snapshot of all
    // four rows, row 3 would have been put back to 0.
    EXPECT_EQ(host.Checks(), (Checks{0, 0, 0, 1}));
    driver.Pump();
    EXPECT_TRUE(host.notices.empty());
}

TEST_F(ListFixture, WithoutAnOwnerNothingIsVetoedAndNothingPosted) {
    // Refusing every row has no effect here, because the list asks only an owner it was given.
    host.mayCheck = {false, false, false};
    EXPECT_TRUE(driver.ToggleCheck(IDC_TARGET_LIST, 1));
    driver.Pump();
    EXPECT_EQ(host.Checks(), (Checks{0, 1, 0}));
    EXPECT_TRUE(host.notices.empty());
    // The info tip style comes with SetOwner, so it is off until then.
    EXPECT_EQ(host.list.GetExtendedStyle() & window::kLvsExInfoTip, 0u);
    host.list.SetOwner(&host);
    EXPECT_NE(host.list.GetExtendedStyle() & window::kLvsExInfoTip, 0u);
    host.list.SetOwner(nullptr);
    driver.ToggleCheck(IDC_TARGET_LIST, 1);
    driver.Pump();
    EXPECT_TRUE(host.notices.empty());
}

TEST(ListCtrlEx, FittedColumnIsItsHeadingPlusFifteenPixels) {
    window::TestDriver driver;
    HostDialog host;
    ASSERT_TRUE(host.Create());
    struct Case {
        const char* heading;
        int column;
        int subItem;
        unsigned mask;
    };
    // Columns are inserted in order, so the index of a case is also its column. The empty heading
    // measures 0 and shows the bare 15 pixels; the last case passes a mask of text and width alone
    // and must still be fitted.
    const Case cases[] = {
        {"Software", 0, -1, 15},
        {"Installation destination", 1, -1, 15},
        {"", 2, 5, 15},
        {"ステータス", 3, -1, window::kLvcfText | window::kLvcfWidth},
    };
    for (const Case& c : cases)
        EXPECT_EQ(host.list.InsertFittedColumn(c.heading, c.column, c.subItem, c.mask, window::kLvcfmtLeft),
                  c.column);
    window::ControlState state = driver.Control(IDC_TARGET_LIST);
    ASSERT_EQ(state.headings.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(state.headings[i], cases[i].heading);
        EXPECT_EQ(state.columnWidths[i], host.list.GetStringWidth(cases[i].heading) + 15) << cases[i].heading;
    }
    EXPECT_GT(state.columnWidths[1], state.columnWidths[0]);
    EXPECT_EQ(state.columnWidths[2], 15);
}

TEST(ListCtrlEx, CellsInsertRowsInColumnZeroAndSetTextElsewhere) {
    window::TestDriver driver;
    HostDialog host;
    ASSERT_TRUE(host.Create());
    host.FillRows(4);
    host.list.InsertFittedColumn("Installation destination", 1, -1, 15, window::kLvcfmtLeft);
    host.list.InsertFittedColumn("Status", 2, -1, 15, window::kLvcfmtLeft);
    // Column 0 inserts and returns the row's index, so the old "row 3" moves down to index 4. The
    // calls for other columns need an existing row and return 0 when there is none, as for row 9
    // of five.
    EXPECT_EQ(host.list.SetCell(3, 0, "new third", -1, -1), 3);
    EXPECT_NE(host.list.SetCell(3, 2, "done", -1, -1), 0);
    // Index 4 is now the old "row 3", which is why the path ends up beside that text.
    EXPECT_NE(host.list.SetCell(4, 1, "C:\\Old", -1, -1), 0);
    EXPECT_EQ(host.list.SetCell(9, 1, "no such row", -1, -1), 0);
    window::ControlState state = driver.Control(IDC_TARGET_LIST);
    using Row = std::vector<std::string>;
    EXPECT_EQ(state.cells, (std::vector<Row>{{"row 0", "", ""},
                                             {"row 1", "", ""},
                                             {"row 2", "", ""},
                                             {"new third", "", "done"},
                                             {"row 3", "C:\\Old", ""}}));
    EXPECT_EQ(state.checks, (std::vector<int>{0, 0, 0, 0, 0}));
}

} // namespace
