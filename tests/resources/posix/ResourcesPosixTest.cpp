// The POSIX side of the resources: the language from the locale variables,
// read when the resources are handed over; the Japanese texts in UTF-8; and the dialog
// templates of the generated tables against the layout the dialogs are
// drawn from.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "installer/resources/ProgramResources.h"
#include "platform/Resources.h"
#include "platform/Text.h"
#include "support/Fixtures.h"
#include "support/ScopedLocale.h"
#include "window/Types.h"

namespace {

using platform::Language;
using testsupport::ScopedEnv;
namespace res = platform::resources;
namespace style = window;

using Env = std::optional<std::string>;

// Each row sets the three variables, hands the resources over again and then checks three answers:
// the language itself and two texts loaded in it. The texts show that loading follows the same
// choice, not just the language query.
TEST(ResourcesPosix, LanguageComesFromTheFirstSetLocaleVariable) {
    struct Case {
        Env lcAll, lcMessages, lang;
        Language expected;
    };
    // Columns are LC_ALL, LC_MESSAGES and LANG. The first one that is neither unset nor empty
    // decides alone, even when its value is not Japanese: with LC_ALL "C" and both others
    // "ja_JP.UTF-8" the answer is English, as the later two no longer matter.
    const Case cases[] = {
        {std::nullopt, std::nullopt, std::nullopt, Language::English},
        {std::nullopt, std::nullopt, "ja_JP.UTF-8", Language::Japanese},
        {std::nullopt, std::nullopt, "ja_JP.SJIS", Language::Japanese},
        {std::nullopt, std::nullopt, "ja", Language::Japanese},
        {std::nullopt, std::nullopt, "en_US.UTF-8", Language::English},
        {std::nullopt, std::nullopt, "C.UTF-8", Language::English},
        // Only a value that begins with "ja" is Japanese.
        {std::nullopt, std::nullopt, "j", Language::English},
        {std::nullopt, std::nullopt, "en_JA", Language::English},
        // LC_ALL wins over the others, LC_MESSAGES over LANG.
        {"ja_JP.UTF-8", std::nullopt, "en_US.UTF-8", Language::Japanese},
        {"C", "ja_JP.UTF-8", "ja_JP.UTF-8", Language::English},
        {std::nullopt, "ja_JP.UTF-8", "en_US.UTF-8", Language::Japanese},
        {std::nullopt, "en_US.UTF-8", "ja_JP.UTF-8", Language::English},
        // A variable that is set but empty does not count.
        {"", "", "ja_JP.UTF-8", Language::Japanese},
        {"", "ja_JP.UTF-8", "", Language::Japanese},
    };
    for (const Case& c : cases) {
        testsupport::ScopedLocale lcAll(c.lcAll);
        ScopedEnv lcMessages("LC_MESSAGES", c.lcMessages);
        ScopedEnv lang("LANG", c.lang);
        // The hand-over has to follow all three guards, because that is when the variables are
        // read. Done earlier, it would miss this row's LC_MESSAGES and LANG.
        quarnel::UseProgramResources(); // as at start-up
        // An unset variable prints as "(unset)" and an empty one as nothing, so a failing row can
        // be told from its neighbours.
        const std::string where = "LC_ALL=" + c.lcAll.value_or("(unset)") +
                                  " LC_MESSAGES=" + c.lcMessages.value_or("(unset)") +
                                  " LANG=" + c.lang.value_or("(unset)");
        EXPECT_EQ(platform::UiLanguage(), c.expected) << where;
        // Texts follow.
        EXPECT_EQ(platform::LoadText(114), c.expected == Language::Japanese ? "ステータス" : "Status")
            << where;
        EXPECT_EQ(platform::LoadText(129), c.expected == Language::Japanese ? "Maker_ja" : "Maker_en")
            << where;
    }
    // The guards of the last row are gone by now; reading the variables once more keeps that row's
    // Japanese from staying in force for later tests.
    quarnel::UseProgramResources();
}

TEST(ResourcesPosix, JapaneseTextsInUtf8WhenThatIsTheActiveEncoding) {
    testsupport::ScopedLocale lcAll(std::string("ja_JP.UTF-8"));
    platform::SetActiveCodePage(65001);
    // Message 131 is stored with its %s still in place: LoadText returns it raw, and only
    // FormatText below fills it in.
    const std::pair<unsigned, const char*> cases[] = {
        {110, "アップデート対象ソフトウェア"},
        {111, "インストール先"},
        {114, "ステータス"},
        {109, "インストール先が指定されていません。\n終了しますか?"},
        {119,
         "ドライバのアップデートを行うソフトウェアを選択してください。\n"
         "全てのアプリケーションを終了後、「インストール」をクリックして、インストールを開始してください。"},
        {131, "I/Oドライバ : %s をインストールします。\n"},
        {133, "サポート専用サイト - Brellan!"},
        {143, "アップデート対象ソフトウェアが見つかりませんでした。"},
    };
    for (const auto& [id, text] : cases)
        EXPECT_EQ(platform::LoadText(id), text) << "string " << id;
    EXPECT_EQ(platform::FormatText(131, "Maker Proto"), "I/Oドライバ : Maker Proto をインストールします。\n");
    // The code page outlives the test, unlike the locale guard, so 65001 must not be left set for
    // the tests that run after it.
    platform::SetActiveCodePage(0);
}

// The support address is the vendor's: one per language, both web pages.
TEST(ResourcesPosix, SupportAddressDiffersPerLanguage) {
    // Declared outside the blocks because each locale guard ends with its block: the first must be
    // gone before the second locale is set, while both texts are still needed for the comparison.
    std::string english, japanese;
    {
        testsupport::ScopedLocale lcAll(std::string("C"));
        english = platform::LoadText(132);
    }
    {
        testsupport::ScopedLocale lcAll(std::string("ja_JP.UTF-8"));
        japanese = platform::LoadText(132);
    }
    EXPECT_EQ(english.rfind("https://", 0), 0u) << english;
    EXPECT_EQ(japanese.rfind("https://", 0), 0u) << japanese;
    // Fails when one language falls back to the other's text, which the two prefix checks would
    // let through.
    EXPECT_NE(english, japanese);
}

// Scans for the entry where language and id both match, as an id such as 101 occurs once per
// language. The result points into the generated tables and is null when there is no such entry.
const res::DialogTemplate* FindDialog(unsigned language, unsigned id) {
    const platform::ResourceTables& tables = QuarnelResourceTables();
    for (std::size_t i = 0; i < tables.dialogCount; ++i)
        if (tables.dialogs[i].language == language && tables.dialogs[i].id == id)
            return &tables.dialogs[i];
    return nullptr;
}

struct ExpectedControl {
    unsigned id;
    const char* className;
    const char* text;
    int x, y, cx, cy;
    unsigned long style;
};

// Language and id form the key for FindDialog; the rest is compared with what it returns. The
// order of the controls counts, because they are matched by index and not by id.
struct ExpectedDialog {
    unsigned language;
    unsigned id;
    const char* title;
    int cx, cy;
    unsigned long style;
    std::vector<ExpectedControl> controls;
};

constexpr unsigned long kChild = style::kWsChild | style::kWsVisible;
constexpr unsigned long kText = kChild | style::kWsGroup | style::kSsLeft;
constexpr unsigned long kRightText = kChild | style::kWsGroup | style::kSsRight;
// The line below the list: shown by the program where it is used.
constexpr unsigned long kHiddenLine =
    (kText & ~style::kWsVisible) | style::kSsNoPrefix | style::kSsEndEllipsis;
// The signer's line: a text from outside, shown as it is, cut with "...".
constexpr unsigned long kLine = kText | style::kSsNoPrefix | style::kSsEndEllipsis;
// The support link: a tab stop.
constexpr unsigned long kLink = kText | style::kWsTabStop;
constexpr unsigned long kList = kChild | style::kWsBorder | style::kWsTabStop | style::kLvsReport |
                                style::kLvsSingleSel | style::kLvsAlignLeft;
constexpr unsigned long kProgress = kChild | style::kWsBorder;
constexpr unsigned long kDefault = kChild | style::kWsTabStop | style::kBsDefPushButton;
constexpr unsigned long kPush = kChild | style::kWsTabStop | style::kBsPushButton;
constexpr unsigned long kDialog =
    style::kWsPopup | style::kWsCaption | style::kDsModalFrame | style::kDsSetFont | style::kDsFixedSys;
// The setup dialog can be enlarged; the progress dialog keeps its size.
constexpr unsigned long kSetup = kDialog | style::kWsThickFrame;
constexpr unsigned long kInit = kDialog | style::kDsCenter;

// Both templates in both languages, control by control in creation order.
TEST(ResourcesPosix, DialogTemplatesMatchTheLayouts) {
    const ExpectedDialog dialogs[] = {
        {res::kEnglish,
         101,
         "Dialog",
         386,
         189,
         kSetup,
         {
             {1009, "Static", "Static", 7, 4, 372, 28, kText},
             {1019, "Static", "", 7, 33, 372, 8, kLine},
             {1001, "Static", "Static", 7, 42, 372, 18, kText},
             {1000, "SysListView32", "", 7, 61, 371, 74, kList},
             {1018, "Static", "", 7, 127, 371, 8, kHiddenLine},
             {1004, "Static", "Static", 27, 139, 324, 14, kText},
             {1002, "msctls_progress32", "", 27, 154, 330, 11, kProgress},
             {1010, "Static", "Connect to Support Site", 17, 173, 83, 10, kLink},
             {1, "Button", "Install", 220, 172, 69, 14, kDefault},
             {2, "Button", "Close", 300, 172, 69, 14, kPush},
         }},
        {res::kJapanese,
         101,
         "Dialog",
         386,
         195,
         kSetup,
         {
             {1009, "Static", "スタティック", 7, 4, 372, 26, kText},
             {1019, "Static", "", 7, 31, 372, 8, kLine},
             {1001, "Static", "スタティック", 7, 39, 372, 26, kText},
             {1000, "SysListView32", "", 7, 66, 371, 74, kList},
             {1018, "Static", "", 7, 132, 371, 8, kHiddenLine},
             {1004, "Static", "スタティック", 21, 146, 324, 9, kText},
             {1002, "msctls_progress32", "", 15, 159, 354, 11, kProgress},
             {1010, "Static", "弊社サポートサイトに接続", 17, 178, 83, 10, kLink},
             {1, "Button", "インストール", 220, 177, 69, 14, kDefault},
             {2, "Button", "閉じる", 300, 177, 69, 14, kPush},
         }},
        {res::kEnglish,
         137,
         "",
         332,
         42,
         kInit,
         {
             {1017, "Static", "static", 7, 27, 318, 8, kRightText},
             {1014, "msctls_progress32", "", 7, 7, 318, 14, kProgress},
         }},
        {res::kJapanese,
         137,
         "",
         383,
         42,
         kInit,
         {
             {1017, "Static", "スタティック", 7, 27, 367, 8, kRightText},
             {1014, "msctls_progress32", "", 7, 7, 367, 14, kProgress},
         }},
    };
    EXPECT_EQ(QuarnelResourceTables().dialogCount, 4u);
    for (const ExpectedDialog& e : dialogs) {
        SCOPED_TRACE("dialog " + std::to_string(e.id) + " language " + std::to_string(e.language));
        const res::DialogTemplate* d = FindDialog(e.language, e.id);
        ASSERT_NE(d, nullptr);
        EXPECT_STREQ(d->title, e.title);
        EXPECT_EQ(d->cx, e.cx);
        EXPECT_EQ(d->cy, e.cy);
        EXPECT_EQ(d->style, e.style);
        // No system menu: the title bar has no close box.
        EXPECT_EQ(d->style & style::kWsSysMenu, 0u);
        EXPECT_EQ(d->exStyle, 0u);
        EXPECT_STREQ(d->fontName, "MS Shell Dlg");
        EXPECT_EQ(d->fontPoints, 8);
        EXPECT_EQ(d->fontWeight, 400);
        ASSERT_EQ(d->controlCount, e.controls.size());
        for (std::size_t i = 0; i < e.controls.size(); ++i) {
            const ExpectedControl& x = e.controls[i];
            const res::ControlTemplate& c = d->controls[i];
            SCOPED_TRACE("control " + std::to_string(x.id));
            EXPECT_EQ(c.id, x.id);
            EXPECT_STREQ(c.className, x.className);
            EXPECT_STREQ(c.text, x.text);
            EXPECT_EQ(c.x, x.x);
            EXPECT_EQ(c.y, x.y);
            EXPECT_EQ(c.cx, x.cx);
            EXPECT_EQ(c.cy, x.cy);
            EXPECT_EQ(c.style, x.style);
            EXPECT_EQ(c.exStyle, 0u);
        }
    }
}

} // namespace
