// The dialog base: order of events, data exchange, dispatch of commands and
// posted messages, message boxes and the modal loop, through the test driver.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WindowTestResource.h"
#include "platform/MessageBox.h"
#include "platform/MessagePump.h"
#include "window/Button.h"
#include "window/Dialog.h"
#include "window/TestDriver.h"

namespace {

// Template 101 with its texts and buttons bound, recording what reaches it.
class RecordingDialog : public window::Dialog {
public:
    // A null parent gives a dialog without an owner; ownerEnabledAtInit then stays at -1.
    explicit RecordingDialog(window::Window* parent = nullptr) : Dialog(IDD_TEST_DIALOG, parent) {}

    std::string guide = "guide text";
    std::string status = "status text";
    std::vector<std::string> events;
    // Set before DoModal to make the dialog cancel itself from its own show handler.
    bool endOnShow = false;
    int ownerEnabledAtInit = -1; // -1: no owner
    window::Button installButton;

protected:
    bool OnInitDialog() override {
        events.push_back("init");
        // Read before the base class runs, to catch whether the owner is already disabled when
        // initialisation starts.
        if (parent)
            ownerEnabledAtInit = parent->IsWindowEnabled();
        bool result = Dialog::OnInitDialog();
        // Recorded after the base call, so the text shows whether the button was bound by then:
        // "button bound=1" is what the tests expect.
        events.push_back("init done, button bound=" + std::to_string(installButton.Exists()));
        return result;
    }
    void OnShowWindow(bool show, unsigned) override {
        events.push_back(show ? "show" : "hide");
        if (show && endOnShow)
            OnCancel();
    }
    bool OnMessage(unsigned message, std::uintptr_t wParam, std::intptr_t, std::intptr_t& result) override {
        // Returning false leaves lower messages unhandled here. The check also keeps the unsigned
        // subtraction below from wrapping: kWmUser + 100 with wParam 1 is recorded as "user+100
        // w=1".
        if (message < window::kWmUser)
            return false;
        events.push_back("user+" + std::to_string(message - window::kWmUser) +
                         " w=" + std::to_string(wParam));
        result = 0;
        return true;
    }
    // Serves both directions; the exchange object decides whether a text goes to the control or
    // comes back into the member.
    void DoDataExchange(window::DataExchange& exchange) override {
        exchange.Control(platform::kIdOk, installButton);
        exchange.Text(IDC_TEST_GUIDE, guide);
        exchange.Text(IDC_TEST_STATUS, status);
    }
};

TEST(Dialog, InitialisationBindsControlsAndWritesTextsBeforeTheWindowIsShown) {
    window::TestDriver driver;
    RecordingDialog dialog;
    std::vector<std::string> seenByScript;
    window::ControlState guideSeen;
    // Queued before DoModal because that call does not return until the dialog ends. The step
    // copies the events and the control state while the window still exists, as both are checked
    // after it is gone.
    driver.Then([&] {
        seenByScript = dialog.events;
        guideSeen = driver.Control(IDC_TEST_GUIDE);
        driver.Click(platform::kIdCancel);
    });
    EXPECT_EQ(dialog.DoModal(), platform::kIdCancel);
    EXPECT_EQ(seenByScript, (std::vector<std::string>{"init", "init done, button bound=1", "show"}));
    EXPECT_EQ(guideSeen.text, "guide text");
    EXPECT_TRUE(guideSeen.visible);
    EXPECT_FALSE(dialog.Exists());
    // The wrapper must let go of its control along with the dialog, not keep a stale handle.
    EXPECT_FALSE(dialog.installButton.Exists());
    EXPECT_FALSE(driver.Stalled());
}

TEST(Dialog, ButtonsEndTheDialogAndOkReadsTheTextsBack) {
    struct Case {
        int button;
        std::intptr_t result;
        std::string statusAfter;
    };
    // Both rows type the same text and differ in the button pressed: OK copies "typed" into the
    // member, Cancel leaves "status text" there.
    for (const Case& c : {Case{platform::kIdOk, platform::kIdOk, "typed"},
                          Case{platform::kIdCancel, platform::kIdCancel, "status text"}}) {
        window::TestDriver driver;
        RecordingDialog dialog;
        driver.Then([&] {
            window::WindowHandle status = dialog.GetDlgItem(IDC_TEST_STATUS);
            // A failed ASSERT inside the lambda leaves the lambda, not the test, so the checks
            // after DoModal still run.
            ASSERT_NE(status, nullptr);
            dialog.installButton.SetWindowText("Install!");
            // What a user would leave in the control; only OnOK's data exchange reads it back.
            window::DataExchange exchange(dialog, false);
            // A local string, so that dialog.status stays untouched and its value after DoModal
            // shows whether the dialog read the control back.
            std::string typed = "typed";
            exchange.Text(IDC_TEST_STATUS, typed);
            EXPECT_TRUE(driver.Click(c.button));
        });
        EXPECT_EQ(dialog.DoModal(), c.result) << c.button;
        EXPECT_EQ(dialog.status, c.statusAfter) << c.button;
    }
}

TEST(Dialog, DisabledButtonCannotBeClicked) {
    window::TestDriver driver;
    RecordingDialog dialog;
    driver.Then([&] {
        dialog.installButton.EnableWindow(false);
        EXPECT_FALSE(driver.Control(platform::kIdOk).enabled);
        // The refused click must not end the dialog; the Cancel click after it does, which the
        // result of DoModal confirms.
        EXPECT_FALSE(driver.Click(platform::kIdOk));
        EXPECT_TRUE(driver.Click(platform::kIdCancel));
    });
    EXPECT_EQ(dialog.DoModal(), platform::kIdCancel);
}

TEST(Dialog, EndingWhileBeingShownNeverWaitsForInput) {
    window::TestDriver driver;
    RecordingDialog dialog;
    // No step is queued for the driver, so a dialog that went on to wait for input would stall and
    // return -1, as the next test shows.
    dialog.endOnShow = true;
    EXPECT_EQ(dialog.DoModal(), platform::kIdCancel);
    EXPECT_FALSE(driver.Stalled());
    ASSERT_EQ(driver.Destroyed().size(), 1u);
    EXPECT_EQ(driver.Destroyed()[0].templateId, static_cast<unsigned>(IDD_TEST_DIALOG));
}

TEST(Dialog, ModalLoopWithNothingLeftToDoEndsWithFailure) {
    window::TestDriver driver;
    RecordingDialog dialog;
    // With no step queued and no message pending, nothing could ever end the dialog, so the loop
    // gives up with -1 instead of hanging the test run.
    EXPECT_EQ(dialog.DoModal(), -1);
    EXPECT_TRUE(driver.Stalled());
}

TEST(Dialog, ModalDialogDisablesItsOwnerAndEnablesItAgainOnlyWhenItDisabledIt) {
    struct Case {
        const char* name;
        bool enabledBefore;
        bool enabledByHandler; // a handler of the modal dialog enables the owner
        bool enabledAfter;
    };
    // The second row guards against enabling an owner that was disabled before the modal dialog
    // came up; the third expects an owner enabled during the dialog to stay enabled.
    const Case cases[] = {
        {"enabled owner", true, false, true},
        {"owner the program disabled", false, false, false},
        {"owner a handler enabled meanwhile", false, true, true},
    };
    for (const Case& c : cases) {
        window::TestDriver driver;
        RecordingDialog owner;
        ASSERT_TRUE(owner.Create());
        owner.ShowWindow(window::kSwShow);
        // Has to come before DoModal, because the state the owner has at that point is what should
        // be found again afterwards.
        owner.EnableWindow(c.enabledBefore);
        RecordingDialog modal(&owner);
        // Starts as true so that a step that never ran fails the check below.
        bool enabledWhileShown = true;
        driver.Then([&] {
            enabledWhileShown = owner.IsWindowEnabled();
            if (c.enabledByHandler)
                owner.EnableWindow(true);
            EXPECT_TRUE(driver.Click(platform::kIdCancel)) << c.name;
        });
        EXPECT_EQ(modal.DoModal(), platform::kIdCancel) << c.name;
        // Expects 0, not -1: an owner exists and is already disabled during initialisation, in all
        // three rows.
        EXPECT_EQ(modal.ownerEnabledAtInit, 0) << c.name;
        EXPECT_FALSE(enabledWhileShown) << c.name;
        EXPECT_EQ(owner.IsWindowEnabled(), c.enabledAfter) << c.name;
    }
}

TEST(Dialog, PostedMessagesArriveAfterTheHandlerThatPostedThemAndDuringPumping) {
    window::TestDriver driver;
    RecordingDialog dialog;
    // Both messages are posted before "posted" is recorded, yet must appear after it: posting
    // queues a message and does not call the handler. They must also keep their order and arrive
    // before the second step runs.
    driver.Then([&] {
        dialog.PostMessage(window::kWmUser + 100, 1, 0);
        dialog.PostMessage(window::kWmUser + 100, 2, 0);
        dialog.events.push_back("posted");
    });
    driver.Then([&] {
        // Long work inside a handler keeps the dialog alive through the pump.
        dialog.PostMessage(window::kWmUser + 7, 3, 0);
        dialog.events.push_back("working");
        platform::PumpMessages();
        dialog.events.push_back("worked");
        driver.Click(platform::kIdCancel);
    });
    dialog.DoModal();
    // Skips the three start-up events, "init", "init done, button bound=1" and "show", leaving
    // what the two steps caused.
    std::vector<std::string> tail(dialog.events.begin() + 3, dialog.events.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"posted", "user+100 w=1", "user+100 w=2", "working",
                                              "user+7 w=3", "worked"}));
}

TEST(Dialog, MessagePostedToADestroyedDialogIsDropped) {
    window::TestDriver driver;
    RecordingDialog dialog;
    ASSERT_TRUE(dialog.Create());
    EXPECT_TRUE(dialog.PostMessage(window::kWmUser + 1, 0, 0));
    // Destroys the dialog while the first message is still queued. That post had succeeded, so the
    // message has to be dropped at delivery, while the post after destruction is refused outright.
    dialog.DestroyWindow();
    EXPECT_FALSE(dialog.PostMessage(window::kWmUser + 2, 0, 0));
    // Gives the queued message its chance to be delivered; without pumping, the loop below would
    // prove nothing.
    driver.Pump();
    for (const std::string& event : dialog.events)
        EXPECT_EQ(event.find("user+"), std::string::npos) << event;
}

// Each row opens two boxes, one through the dialog and one without an owner, then checks the
// driver's records in that order.
TEST(Dialog, MessageBoxesAnswerFromTheScriptOrWithTheirDefaultButton) {
    struct Case {
        unsigned flags;
        int scripted; // 0: none
        int answer;
    };
    const Case cases[] = {
        {platform::kMbYesNo | platform::kMbIconExclamation | platform::kMbDefButton2, 0, platform::kIdNo},
        {platform::kMbYesNo | platform::kMbIconQuestion, 0, platform::kIdYes},
        {platform::kMbYesNo | platform::kMbDefButton2, platform::kIdYes, platform::kIdYes},
        {platform::kMbOk | platform::kMbIconInformation, 0, platform::kIdOk},
        {platform::kMbIconError, 0, platform::kIdOk},
    };
    for (const Case& c : cases) {
        window::TestDriver driver;
        RecordingDialog dialog;
        ASSERT_TRUE(dialog.Create());
        // A scripted answer serves one box. In the third row the first box answers Yes from the
        // script, and the second falls back to its default, No.
        if (c.scripted)
            driver.AnswerMessageBox(c.scripted);
        EXPECT_EQ(dialog.MessageBox("question?", "caption", c.flags), c.answer) << c.flags;
        // Ties the box's real answer to DefaultAnswer, so the two cannot drift apart for these
        // flags.
        EXPECT_EQ(window::MessageBox(nullptr, "free", "box", c.flags), window::DefaultAnswer(c.flags));
        // Stops the test here on a wrong count, since the lines below index both records.
        ASSERT_EQ(driver.MessageBoxes().size(), 2u);
        const window::MessageBoxRecord& owned = driver.MessageBoxes()[0];
        EXPECT_EQ(owned.text, "question?");
        EXPECT_EQ(owned.caption, "caption");
        EXPECT_EQ(owned.flags, c.flags);
        EXPECT_TRUE(owned.owned);
        EXPECT_FALSE(driver.MessageBoxes()[1].owned);
    }
}

// Follows a dialog from Create to DestroyWindow without a modal loop, comparing the dialog's own
// view with the driver's at each stage.
TEST(Dialog, ModelessDialogLivesUntilDestroyed) {
    window::TestDriver driver;
    RecordingDialog dialog;
    ASSERT_TRUE(dialog.Create());
    EXPECT_TRUE(dialog.Exists());
    EXPECT_FALSE(dialog.IsWindowVisible()); // template 101 is not WS_VISIBLE
    dialog.ShowWindow(window::kSwShow);
    dialog.SetWindowText("Title");
    EXPECT_TRUE(driver.Dialog().visible);
    EXPECT_EQ(driver.Dialog().title, "Title");
    EXPECT_EQ(dialog.events.back(), "show");
    dialog.DestroyWindow();
    EXPECT_FALSE(dialog.Exists());
    EXPECT_EQ(driver.TopDialog(), nullptr);
    ASSERT_EQ(driver.Destroyed().size(), 1u);
    // The driver's record of a destroyed dialog keeps the last title, so it can still be checked
    // once the window is gone.
    EXPECT_EQ(driver.Destroyed()[0].title, "Title");
}

} // namespace
