// The terminal screen's keys and clicks: key sequences in, focus, current
// row, checks and presses out, on the test dialog's template, and the
// answers of message boxes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WindowTestResource.h"
#include "platform/MessageBox.h"
#include "platform/Resources.h"
#include "support/Fixtures.h"
#include "support/ScopedLocale.h"
#include "window/Dialog.h"
#include "window/TestDriver.h"
#include "window/terminal/ScreenInput.h"

namespace {

using namespace window::terminal;
using window::NativeWindow;

// The test dialog's template with a filled check list, shown; records the
// buttons that were pressed.
class Recorder : public window::Dialog {
public:
    Recorder() : Dialog(IDD_TEST_DIALOG) {}
    std::vector<int> pressed;

protected:
    bool OnCommand(int id, int code) override {
        if (code == window::kBnClicked || code == window::kStnClicked)
            pressed.push_back(id);
        return true;
    }
};

class ScreenInput : public testing::Test {
protected:
    void SetUp() override { Open(); }

    // A fresh dialog, shown, with nothing pressed.
    void Open() {
        if (dialog.Exists())
            dialog.DestroyWindow();
        dialog.pressed.clear();
        ASSERT_TRUE(dialog.Create());
        window = dialog.Handle();
        list = dialog.GetDlgItem(IDC_TEST_LIST);
        link = dialog.GetDlgItem(IDC_TEST_LINK);
        list->extendedStyle |= window::kLvsExCheckBoxes;
        list->columns = {{"Software", 150, 0}, {"Installation destination", 242, 0}, {"Status", 160, 0}};
        for (const char* name : {"Editor 2", "Editor 3", "Editor 4"})
            list->rows.push_back({{name, std::string("/opt/") + name, ""}, 1u << 12});
        link->style |= window::kSsNotify; // what the link control sets
        WindowSystem::Get().ShowWindow(window, true);
        layout = LayOutDialog(*window, 24, 80);
    }

    // Runs `keys` (one letter a key) and returns, after each, the focus as
    // L (list), K (link), I (Install), C (Close), then the current row.
    std::string Run(const std::string& keys) {
        std::string trace;
        for (char k : keys) {
            Input input;
            switch (k) {
            case 't':
                input.key = Key::Tab;
                break;
            case 'b':
                input.key = Key::BackTab;
                break;
            case 'u':
                input.key = Key::Up;
                break;
            case 'd':
                input.key = Key::Down;
                break;
            case 'l':
                input.key = Key::Left;
                break;
            case 'r':
                input.key = Key::Right;
                break;
            case ' ':
                input.key = Key::Space;
                break;
            case 'e':
                input.key = Key::Enter;
                break;
            case 'x':
                input.key = Key::Escape;
                break;
            default:
                ADD_FAILURE() << "no key " << k;
            }
            Handle(*window, input, layout, 0);
            NativeWindow* focus = Focus(*window);
            const int id = focus ? focus->id : 0;
            trace += id == IDC_TEST_LIST   ? 'L'
                     : id == IDC_TEST_LINK ? 'K'
                     : id == 1             ? 'I'
                     : id == 2             ? 'C'
                                           : '?';
            trace += std::to_string(ShownRow(*list));
        }
        return trace;
    }

    std::string Checks() const {
        std::string checks;
        for (const window::ListRowState& row : list->rows)
            checks += ((row.state >> 12) == 2) ? 'x' : '-';
        return checks;
    }

    window::TestDriver driver;
    Recorder dialog;
    NativeWindow* window = nullptr;
    NativeWindow* list = nullptr;
    NativeWindow* link = nullptr;
    DialogLayout layout;
};

TEST_F(ScreenInput, KeysMoveFocusAndRowsCheckAndPress) {
    struct Case {
        const char* keys;
        const char* trace;  // focus and current row after each key
        const char* checks; // of the three rows at the end
        std::vector<int> pressed;
    };
    const Case cases[] = {
        // The list has the focus and the first row is current from the start.
        {" ", "L0", "x--", {}},
        {"d ", "L1L1", "-x-", {}},
        {"dddu", "L1L2L2L1", "---", {}},
        {"u ", "L0L0", "x--", {}},
        // Tab order: the list, the link, Install, Close, around again.
        {"tttt", "K0I0C0L0", "---", {}},
        {"bb", "C0I0", "---", {}},
        {"rrl", "K0I0K0", "---", {}},
        // Enter in the list presses the default button; on the link, opens it.
        {"e", "L0", "---", {1}},
        {"te", "K0K0", "---", {IDC_TEST_LINK}},
        {"ttt ", "K0I0C0C0", "---", {2}},
        {"x", "L0", "---", {2}},
        {"tt ", "K0I0I0", "---", {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Open();
        EXPECT_EQ(Run(c.keys), c.trace);
        EXPECT_EQ(Checks(), c.checks);
        EXPECT_EQ(dialog.pressed, c.pressed);
    }
}

TEST_F(ScreenInput, AFocusThatGoesMovesOnAndDisabledButtonsAreSkipped) {
    NativeWindow* install = dialog.GetDlgItem(1);
    install->enabled = false;
    EXPECT_EQ(Run("tt"), "K0C0");
    dialog.GetDlgItem(2)->enabled = false;
    EXPECT_EQ(Focus(*window), list);
    Run(" ");
    EXPECT_TRUE(dialog.pressed.empty());
}

// A row the program selected without the focus is shown as current, and the
// arrows move from there.
TEST_F(ScreenInput, ArrowsMoveFromASelectedRow) {
    list->rows[2].state |= window::kLvisSelected;
    EXPECT_EQ(Run("u"), "L1");
    Open();
    list->rows[1].state |= window::kLvisSelected;
    EXPECT_EQ(Run("d"), "L2");
}

TEST_F(ScreenInput, ClicksFocusAndPressWhatTheyHit) {
    const Area* installArea = layout.Find(dialog.GetDlgItem(1));
    const Area* listArea = layout.Find(list);
    ASSERT_TRUE(installArea && listArea);
    const ListLayout rows = LayOutList(*list, *listArea, 0);

    Input click{Key::Click, installArea->y, installArea->x + installArea->width - 1};
    Handle(*window, click, layout, 0);
    EXPECT_EQ(dialog.pressed, std::vector<int>{1});
    EXPECT_EQ(Focus(*window)->id, 1);

    // A click on the text of the third row makes it current; on its check box, checks it.
    Handle(*window, {Key::Click, rows.rows.y + 2, rows.columns[0].x + 1}, layout, 0);
    EXPECT_EQ(Focus(*window), list);
    EXPECT_EQ(ShownRow(*list), 2);
    EXPECT_EQ(Checks(), "---");
    Handle(*window, {Key::Click, rows.rows.y + 1, rows.inner.x + 1}, layout, 0);
    EXPECT_EQ(ShownRow(*list), 1);
    EXPECT_EQ(Checks(), "-x-");
    // Below the last row and on the frame, nothing happens.
    Handle(*window, {Key::Click, rows.rows.y + 3, rows.inner.x + 1}, layout, 0);
    Handle(*window, {Key::Click, layout.frame.y, layout.frame.x}, layout, 0);
    EXPECT_EQ(Checks(), "-x-");
    EXPECT_EQ(dialog.pressed, std::vector<int>{1});
}

// On a larger screen the clicks follow the grown layout: a row that only the
// taller list shows, and the buttons where they moved.
TEST_F(ScreenInput, ClicksFollowTheDialogGrownTo160x50) {
    for (int n = 5; n <= 12; ++n)
        list->rows.push_back({{"Editor " + std::to_string(n), "/opt/" + std::to_string(n), ""}, 1u << 12});
    layout = LayOutDialog(*window, 50, 160);
    const ListLayout rows = LayOutList(*list, *layout.Find(list), 0);
    ASSERT_GE(rows.rows.height, 11);
    Handle(*window, {Key::Click, rows.rows.y + 10, rows.inner.x + 1}, layout, 0);
    EXPECT_EQ(ShownRow(*list), 10);
    EXPECT_EQ(Checks(), "----------x");
    const Area* close = layout.Find(dialog.GetDlgItem(2));
    ASSERT_NE(close, nullptr);
    EXPECT_GT(close->x, 80);
    Handle(*window, {Key::Click, close->y, close->x + 2}, layout, 0);
    EXPECT_EQ(dialog.pressed, std::vector<int>{2});
}

TEST(ScreenMessageBox, ButtonsSpeakTheInterfaceLanguageAndAnswerKeysAndClicks) {
    struct Language {
        const char* locale;
        std::u32string yes, no, ok;
    };
    for (const Language& language :
         {Language{"C.UTF-8", U"Yes", U"No", U"OK"}, Language{"ja_JP.UTF-8", U"はい", U"いいえ", U"OK"}}) {
        SCOPED_TRACE(language.locale);
        testsupport::ScopedLocale lcAll(std::string(language.locale));
        const unsigned question = platform::kMbYesNo | platform::kMbIconQuestion | platform::kMbDefButton2;
        MessageBoxChoice box = MessageBoxButtons(question);
        ASSERT_EQ(box.buttons.size(), 2u);
        EXPECT_EQ(box.buttons[0].label, language.yes);
        EXPECT_EQ(box.buttons[1].label, language.no);
        EXPECT_EQ(box.chosen, 1u) << "No is the default";
        MessageBoxChoice ok = MessageBoxButtons(platform::kMbIconInformation);
        ASSERT_EQ(ok.buttons.size(), 1u);
        EXPECT_EQ(ok.buttons[0].label, language.ok);

        for (int lines : {24, 40}) {
            const int columns = lines == 24 ? 80 : 120;
            MessageBoxLayout m =
                LayOutMessageBox(U"Do you want to abort?", U"(?)", box.buttons, lines, columns);
            // Every cell of a button answers with it; the blank between them nothing.
            for (std::size_t b = 0; b < 2; ++b)
                for (int x = m.buttons[b].x; x < m.buttons[b].x + m.buttons[b].width; ++x) {
                    MessageBoxChoice fresh = box;
                    EXPECT_EQ(AnswerMessageBox(fresh, {Key::Click, m.buttons[b].y, x}, m),
                              b == 0 ? platform::kIdYes : platform::kIdNo);
                }
            MessageBoxChoice fresh = box;
            EXPECT_EQ(AnswerMessageBox(fresh, {Key::Click, m.buttons[0].y, m.buttons[1].x - 1}, m), 0);
            EXPECT_EQ(AnswerMessageBox(fresh, {Key::Click, m.buttons[0].y - 1, m.buttons[0].x}, m), 0);
        }
    }
}

TEST(ScreenMessageBox, KeysChooseAndAnswer) {
    struct Case {
        unsigned flags;
        std::vector<Input> keys;
        int answer;
    };
    const Input enter{Key::Enter}, left{Key::Left}, tab{Key::Tab}, escape{Key::Escape};
    const unsigned yesNo2 = platform::kMbYesNo | platform::kMbDefButton2;
    const Case cases[] = {
        {yesNo2, {enter}, platform::kIdNo},
        {yesNo2, {left, enter}, platform::kIdYes},
        {yesNo2, {tab, tab, enter}, platform::kIdNo},
        {yesNo2, {escape}, platform::kIdNo},
        {platform::kMbYesNo, {left, escape}, platform::kIdNo}, // Escape is No, wherever the choice stands
        {platform::kMbOk, {escape}, platform::kIdOk},
        {yesNo2, {Input{Key::Character, 0, 0, U'y'}}, platform::kIdYes},
        {platform::kMbYesNo, {Input{Key::Character, 0, 0, U'N'}}, platform::kIdNo},
        {platform::kMbYesNo, {enter}, platform::kIdYes},
        {platform::kMbOk, {Input{Key::Character, 0, 0, U'n'}, tab, enter}, platform::kIdOk},
    };
    for (const Case& c : cases) {
        MessageBoxChoice box = MessageBoxButtons(c.flags);
        const MessageBoxLayout m = LayOutMessageBox(U"text", U"", box.buttons, 24, 80);
        int answer = 0;
        for (std::size_t i = 0; i < c.keys.size(); ++i) {
            answer = AnswerMessageBox(box, c.keys[i], m);
            if (i + 1 < c.keys.size()) {
                EXPECT_EQ(answer, 0) << "answered early at key " << i;
            }
        }
        EXPECT_EQ(answer, c.answer) << "flags " << c.flags << " keys " << c.keys.size();
    }
}

} // namespace
