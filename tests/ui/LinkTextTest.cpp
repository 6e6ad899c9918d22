// CLinkText on control 1010 of template 101.
#include <gtest/gtest.h>

#include <cstdlib>

#include "HostDialog.h"
#include "window/TestDriver.h"

namespace {

// Checks the link control inside a real dialog: its address and tool tip, its look, its mouse
// handling and the way it shrinks to its text. Most tests use HostDialog, which binds the link
// while the dialog is created, and then change it through its own methods or the driver's mouse
// and read the result back from the control. What is set before creation, and the alignment style
// at the moment of subclassing, influence the outcome, so the order of steps matters.
struct LinkFixture : testing::Test {
    // Declared before the host, so it exists when the dialog is created and is destroyed after it.
    window::TestDriver driver;
    HostDialog host;
    void SetUp() override {
        // A failed ASSERT in SetUp keeps the test body from running on a dialog without controls.
        ASSERT_TRUE(host.Create());
        host.ShowWindow(window::kSwShow); // painted, so that redraws can be counted
        driver.Pump();
    }
    std::string Tip() const { return driver.ToolTipText(IDC_SUPPORT_LINK, 1); }
};

TEST_F(LinkFixture, CaptionIsTheAddressAndTheTipUntilTheyAreSet) {
    const std::string caption = driver.Control(IDC_SUPPORT_LINK).text;
    // With an empty caption the two comparisons below would hold even if nothing had been taken
    // over from it.
    ASSERT_FALSE(caption.empty());
    EXPECT_EQ(host.link.LinkUrl(), caption);
    EXPECT_EQ(Tip(), caption);

    struct Step {
        const char* what;
        const char* value;
        std::string url;
        std::string tip;
    };
    // Each step starts from the state the previous one left. The third changes only the tip, so
    // the address stays at /b; the last clears the address with a null pointer, and the tip keeps
    // "Support Site".
    const Step steps[] = {
        {"url", "https://support.example.com/a", "https://support.example.com/a", caption},
        {"url+tip", "https://support.example.com/b", "https://support.example.com/b",
         "https://support.example.com/b"},
        {"tip", "Support Site", "https://support.example.com/b", "Support Site"},
        {"url", nullptr, "", "Support Site"},
    };
    for (const Step& s : steps) {
        std::string what = s.what;
        if (what == "tip")
            host.link.SetTipText(s.value);
        else
            host.link.SetLinkUrl(s.value, what == "url+tip");
        EXPECT_EQ(host.link.LinkUrl(), s.url) << what;
        EXPECT_EQ(Tip(), s.tip) << what;
        EXPECT_EQ(driver.Control(IDC_SUPPORT_LINK).text, caption) << "the caption never changes";
    }
}

TEST(LinkText, AddressSetBeforeSubclassingStaysAndTipTextBeforeTheWindowIsLost) {
    window::TestDriver driver;
    HostDialog host;
    // An address set this early is kept at creation, where the caption would otherwise become the
    // address.
    host.link.SetLinkUrl("https://support.example.com/early", true);
    host.link.SetTipText("lost");
    ASSERT_TRUE(host.Create());
    EXPECT_EQ(host.link.LinkUrl(), "https://support.example.com/early");
    // The tip is the early address, neither "lost" nor the caption.
    EXPECT_EQ(driver.ToolTipText(IDC_SUPPORT_LINK, 1), "https://support.example.com/early");
}

TEST_F(LinkFixture, SubclassingUnderlinesNotifiesColoursAndSetsTheHandCursor) {
    window::ControlState link = driver.Control(IDC_SUPPORT_LINK);
    EXPECT_TRUE(link.underlined);
    // A static control receives mouse input only with the notify style; without it hovering and
    // clicks would go to the dialog behind.
    EXPECT_NE(link.style & window::kSsNotify, 0u);
    // The cursor belongs to the window class, so the check asks for the class "Static" and not for
    // this one control.
    EXPECT_EQ(driver.ClassCursor("Static"), static_cast<unsigned>(IDC_POINTING_HAND));

    // The colour is the same with and without the mouse over the link.
    for (bool hover : {false, true}) {
        if (hover)
            driver.MoveMouse(IDC_SUPPORT_LINK, {2, 2});
        window::ControlColours colours;
        EXPECT_TRUE(host.HandleCtlColor(host.link.Handle(), colours));
        EXPECT_EQ(colours.textColour, window::Rgb(0, 0, 224));
        EXPECT_TRUE(colours.transparent);
        // Other statics keep the system's colours.
        window::ControlColours other;
        EXPECT_FALSE(host.HandleCtlColor(host.GetDlgItem(IDC_GUIDE), other));
    }
}

TEST_F(LinkFixture, HoverTakesTheCaptureAndLeavingReleasesIt) {
    const window::Rect client = host.link.GetClientRect();
    // The baseline leaves out redraws from showing the dialog; the counts in the table are
    // cumulative from here.
    const int redraws = driver.Redraws(IDC_SUPPORT_LINK);
    struct Move {
        window::Point at;
        bool hovering;
        bool capture;
        int redraws;
    };
    // Only a change of the hover state redraws: entering gives 1, moving inside adds nothing,
    // leaving gives 2, and so on. The right edge is exclusive, so client.right - 1 is still inside
    // and client.right is outside. Positions outside reach the link because it holds the capture.
    const Move moves[] = {
        {{1, 1}, true, true, 1},
        {{client.right - 1, client.bottom - 1}, true, true, 1},
        {{client.right, 1}, false, false, 2},
        {{1, 1}, true, true, 3},
        {{1, -1}, false, false, 4},
    };
    for (const Move& m : moves) {
        ASSERT_TRUE(driver.MoveMouse(IDC_SUPPORT_LINK, m.at));
        EXPECT_EQ(host.link.IsHovering(), m.hovering) << m.at.x << "," << m.at.y;
        EXPECT_EQ(host.link.HasCapture(), m.capture) << m.at.x << "," << m.at.y;
        EXPECT_EQ(driver.Redraws(IDC_SUPPORT_LINK) - redraws, m.redraws) << m.at.x << "," << m.at.y;
    }
}

TEST(LinkText, FittingKeepsTheEdgeOrCentreThatTheAlignmentNames) {
    struct Case {
        const char* name;
        unsigned long alignment;
    };
    const Case cases[] = {
        {"left", 0},
        {"right", window::kSsRight},
        {"centre", window::kSsCenter},
        {"centred vertically", window::kSsCenterImage},
    };
    for (const Case& c : cases) {
        window::TestDriver driver;
        // A plain dialog is used because HostDialog would bind and fit the link during Create,
        // before the alignment could be set.
        window::Dialog host(IDD_SETUP);
        CLinkText link;
        ASSERT_TRUE(host.Create());
        // The plain static as the template made it, given the alignment first.
        window::WindowHandle item = host.GetDlgItem(IDC_SUPPORT_LINK);
        ASSERT_NE(item, nullptr);
        window::Rect before;
        {
            // The block ends this object before the link subclasses the same control.
            window::StaticText plain;
            ASSERT_TRUE(plain.SubclassDlgItem(IDC_SUPPORT_LINK, host));
            plain.SetStyle(plain.GetStyle() | c.alignment);
            // Taller and wider than the text, so that fitting has to shrink it.
            window::Rect r = plain.GetRectInParent();
            plain.MoveTo({r.left, r.top, r.left + 300, r.top + 41});
            before = plain.GetRectInParent();
        }
        ASSERT_TRUE(link.SubclassDlgItem(IDC_SUPPORT_LINK, host));
        window::Font font;
        // The text is measured in an underlined font like the link's own, so that the sizes can be
        // compared.
        ASSERT_TRUE(font.CreateUnderlinedFrom(link));
        window::Size text = font.MeasureText(link, link.GetWindowText());
        window::Rect after = link.GetRectInParent();

        // Centring takes the same whole number of pixels from both sides. With a width of 300 and
        // a text of 101, (300 - 101) / 2 = 99, which leaves 102, one more than the text.
        EXPECT_EQ(after.Width(), c.alignment == window::kSsCenter
                                     ? before.Width() - 2 * ((before.Width() - text.cx) / 2)
                                     : text.cx)
            << c.name;
        if (c.alignment == window::kSsCenterImage) {
            // The same rounding applies vertically: with a height of 41 and a text of 14, the top
            // moves down by 13 and the height becomes 15.
            EXPECT_EQ(after.top, before.top + (before.Height() - text.cy) / 2) << c.name;
            EXPECT_EQ(after.Height(), before.Height() - 2 * ((before.Height() - text.cy) / 2)) << c.name;
        } else {
            EXPECT_EQ(after.top, before.top) << c.name;
            EXPECT_EQ(after.Height(), text.cy) << c.name;
        }
        if (c.alignment == window::kSsRight)
            EXPECT_EQ(after.right, before.right) << c.name;
        else if (c.alignment == window::kSsCenter)
            EXPECT_LE(std::abs((after.left + after.right) - (before.left + before.right)), 1) << c.name;
        else
            EXPECT_EQ(after.left, before.left) << c.name;
    }
}

} // namespace
