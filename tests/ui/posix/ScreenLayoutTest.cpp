// The terminal screen's layout: a screen size in, cell rectangles out. The
// setup dialog at the sizes people use, in both languages, must show every
// heading, label and button whole, and mark what it cuts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "installer/resources/resource.h"
#include "platform/Resources.h"
#include "platform/Text.h"
#include "support/Fixtures.h"
#include "support/ScopedLocale.h"
#include "window/Dialog.h"
#include "window/TestDriver.h"
#include "window/terminal/ControlKind.h"
#include "window/terminal/ScreenLayout.h"

namespace {

using namespace window::terminal;
using window::NativeWindow;

std::u32string U(const std::string& utf8) {
    return Decode(utf8);
}

TEST(ScreenLayoutText, FitMarksWhatItCutsAndWrapBreaksAtBlanks) {
    struct FitCase {
        std::u32string text;
        int width;
        std::u32string fitted;
    };
    const FitCase fits[] = {
        {U"Status", 6, U"Status"},
        {U"Status", 5, U"Stat…"},
        {U"The installation was completed.", 20, U"The installation wa…"},
        {U"ステータス", 10, U"ステータス"},
        {U"ステータス", 9, U"ステータ…"},
        {U"ステータス", 8, U"ステー…"}, // a wide character never straddles the edge
        {U"abc", 0, U""},
    };
    for (const FitCase& c : fits) {
        EXPECT_EQ(Fit(c.text, c.width), c.fitted) << c.width;
        EXPECT_LE(Cells(Fit(c.text, c.width)), std::max(0, c.width));
    }
    EXPECT_EQ(Wrap(U"Connect to Support Site", 11),
              (std::vector<std::u32string>{U"Connect to ", U"Support ", U"Site"}));
    EXPECT_EQ(Wrap(U"a\n\nb", 5), (std::vector<std::u32string>{U"a", U"", U"b"}));
    EXPECT_EQ(Wrap(U"インストール", 5), (std::vector<std::u32string>{U"イン", U"スト", U"ール"}));
}

TEST(ScreenLayoutText, KeepLinesMarksTheLastLineKeptWhenItDropsSome) {
    struct Case {
        std::vector<std::u32string> lines;
        std::size_t most;
        std::vector<std::u32string> kept;
    };
    const Case cases[] = {
        {{U"one", U"two"}, 2, {U"one", U"two"}},
        {{U"one", U"two"}, 5, {U"one", U"two"}},
        {{U"one", U"two", U"three"}, 2, {U"one", U"two   …"}}, // a short line is marked too
        {{U"one", U"twelve"}, 1, {U"one   …"}},
        {{U"one", U"two"}, 0, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::u32string> lines = c.lines;
        KeepLines(lines, c.most, 7);
        EXPECT_EQ(lines, c.kept) << c.most;
    }
}

// Texts come in the active encoding: a Shift-JIS text must be measured and
// drawn as the characters it holds, not as UTF-8 garbage.
TEST(ScreenLayoutText, DecodesTheActiveEncoding) {
    struct Case {
        unsigned codePage;
        std::string bytes;
        std::u32string text;
    };
    const Case cases[] = {
        {65001, "\xE3\x82\xA4\xE3\x83\xB3\xE3\x82\xB9\xE3\x83\x88\xE3\x83\xBC\xE3\x83\xAB", U"インストール"},
        {932, "\x83\x43\x83\x93\x83\x58\x83\x67\x81\x5B\x83\x8B", U"インストール"},
        {932, "C:\\\x95\x5C\\", U"C:\\表\\"}, // 0x5C as a trail byte
        {932, "[ \x82\xCD\x82\xA2 ]", U"[ はい ]"},
    };
    for (const Case& c : cases) {
        platform::SetActiveCodePage(c.codePage);
        EXPECT_EQ(Decode(c.bytes), c.text) << c.codePage;
        EXPECT_EQ(TextCells(c.bytes), Cells(c.text)) << c.codePage;
    }
    platform::SetActiveCodePage(0);
}

// Template texts reach the windows in the active encoding, as the string
// table's texts do, so that the screen decodes both alike.
TEST(ScreenLayoutText, TemplateTextsComeInTheActiveEncoding) {
    testsupport::ScopedLocale lcAll(std::string("ja_JP.UTF-8"));
    for (unsigned codePage : {932u, 65001u}) {
        platform::SetActiveCodePage(codePage);
        window::TestDriver driver;
        window::Dialog dialog(IDD_SETUP);
        ASSERT_TRUE(dialog.Create());
        const std::string install = dialog.GetDlgItem(1)->text;
        EXPECT_EQ(install, codePage == 932 ? "\x83\x43\x83\x93\x83\x58\x83\x67\x81\x5B\x83\x8B"
                                           : "\xE3\x82\xA4\xE3\x83\xB3\xE3\x82\xB9\xE3\x83\x88\xE3\x83\xBC"
                                             "\xE3\x83\xAB");
        EXPECT_EQ(Decode(install), U"インストール");
    }
    platform::SetActiveCodePage(0);
}

TEST(ScreenLayoutColumns, ShareTheWidthByPixelsKeepingHeadingsWhole) {
    struct Case {
        const char* what;
        std::vector<window::ListColumnState> columns;
        int width;
        std::vector<int> cells;
    };
    const std::vector<window::ListColumnState> english = {
        {"Software", 150, 0}, {"Installation destination", 242, 0}, {"Status", 160, 0}};
    const std::vector<window::ListColumnState> japanese = {
        {"アップデート対象ソフトウェア", 150, 0}, {"インストール先", 242, 0}, {"ステータス", 160, 0}};
    const Case cases[] = {
        {"proportional, the last takes the rest", english, 69, {18, 30, 21}},
        {"proportional at 120 columns", english, 109, {29, 47, 33}},
        {"a heading longer than its share keeps its width", japanese, 69, {29, 24, 16}},
        {"every heading at its minimum", japanese, 54, {29, 15, 10}},
        {"too narrow for the headings: proportional again", japanese, 40, {10, 17, 13}},
        {"one column takes all", {{"Name", 10, 0}}, 30, {30}},
        {"no width", english, 0, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ColumnCells(c.columns, c.width), c.cells) << c.what;
    }
}

// The setup dialog of the language of `locale`, filled as the installer
// fills it, on a screen of the given size.
class SetupScreen {
public:
    SetupScreen(const std::string& locale) : lcAll(locale) {
        EXPECT_TRUE(dialog.Create());
        window = dialog.Handle();
        NativeWindow* list = dialog.GetDlgItem(IDC_TARGET_LIST);
        list->extendedStyle |= window::kLvsExCheckBoxes;
        list->columns = {{platform::LoadText(IDS_COLUMN_SOFTWARE), 150, 0},
                         {platform::LoadText(IDS_COLUMN_DESTINATION), 242, 0},
                         {platform::LoadText(IDS_COLUMN_STATUS), 160, 0}};
        list->rows.push_back({{"Tavorin Editor 3", "/home/user/quarnel-demo/targets/Tavorin-Editor-3",
                               platform::LoadText(IDS_INSTALL_COMPLETED)},
                              2u << 12});
        list->rows.push_back({{"Tavorin Editor 2", "/home/user/quarnel-demo/targets/Tavorin-Editor-2",
                               platform::LoadText(IDS_INSTALL_ABORTED)},
                              1u << 12});
        dialog.GetDlgItem(IDC_EXPLANATION)->text =
            platform::FormatText(IDS_EXPLANATION_FIRST_LINE, "Brellan ZORVA") +
            platform::LoadText(IDS_MANUAL_NOT_INSTALLED);
        dialog.GetDlgItem(IDC_SIGNER)->text =
            platform::FormatText(IDS_PACKAGE_SIGNER, "Quarnel signer, Quarnel Test Makers");
        dialog.GetDlgItem(IDC_GUIDE)->text = platform::LoadText(IDS_GUIDE_SELECT);
        dialog.GetDlgItem(IDC_STATUS)->text = "";
        WindowSystem::Get().ShowWindow(window, true);
    }
    NativeWindow* Item(int id) { return dialog.GetDlgItem(id); }
    // Rows up to `count` in all, more than 80x24 shows at once.
    void AddRows(int count) {
        NativeWindow* list = Item(IDC_TARGET_LIST);
        for (int n = static_cast<int>(list->rows.size()) + 2; static_cast<int>(list->rows.size()) < count;
             ++n)
            list->rows.push_back({{"Tavorin Editor " + std::to_string(n),
                                   "/home/user/quarnel-demo/targets/Tavorin-Editor-" + std::to_string(n), ""},
                                  2u << 12});
    }

    testsupport::ScopedLocale lcAll;
    window::TestDriver driver;
    window::Dialog dialog{IDD_SETUP};
    NativeWindow* window = nullptr;
};

TEST(ScreenLayoutDialog, TheSetupDialogReadsWholeAtTheSizesPeopleUse) {
    struct Case {
        const char* locale;
        int lines, columns;
        bool destinationCut; // the destination path is wider than its column
    };
    const Case cases[] = {{"C.UTF-8", 24, 80, true},      {"C.UTF-8", 40, 120, true},
                          {"C.UTF-8", 50, 160, false},    {"ja_JP.UTF-8", 24, 80, true},
                          {"ja_JP.UTF-8", 40, 120, true}, {"ja_JP.UTF-8", 50, 160, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(c.columns) + "x" + std::to_string(c.lines));
        SetupScreen screen(c.locale);
        const DialogLayout layout = LayOutDialog(*screen.window, c.lines, c.columns);
        const Area& frame = layout.frame;
        EXPECT_LE(frame.x + frame.width, c.columns);
        EXPECT_LE(frame.y + frame.height, c.lines);
        const Area inside{frame.y + 1, frame.x + 1, frame.height - 2, frame.width - 2};
        for (const PlacedControl& p : layout.controls) {
            SCOPED_TRACE("control " + std::to_string(p.control->id));
            const Area& a = p.area;
            EXPECT_TRUE(inside.Contains(a.y, a.x) && inside.Contains(a.y + a.height - 1, a.x + a.width - 1));
            for (const PlacedControl& other : layout.controls)
                if (other.control != p.control) {
                    EXPECT_FALSE(Overlap(a, other.area)) << "overlaps " << other.control->id;
                }
        }
        EXPECT_EQ(layout.controls.size(), 9u);

        // Buttons: the label and its brackets, whole.
        for (int id : {1, 2}) {
            const Area* button = layout.Find(screen.Item(id));
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->width, Cells(U(screen.Item(id)->text)) + 4) << id;
        }
        // The link on one line, whole.
        const Area* link = layout.Find(screen.Item(IDC_SUPPORT_LINK));
        ASSERT_NE(link, nullptr);
        EXPECT_GE(link->width, Cells(U(screen.Item(IDC_SUPPORT_LINK)->text)));
        // The guide text has the lines it needs.
        const Area* guide = layout.Find(screen.Item(IDC_GUIDE));
        ASSERT_NE(guide, nullptr);
        EXPECT_GE(guide->height,
                  static_cast<int>(Wrap(U(screen.Item(IDC_GUIDE)->text), guide->width).size()));

        // The list: every heading whole; the current row's cut texts whole below the rows.
        NativeWindow* list = screen.Item(IDC_TARGET_LIST);
        const ListLayout l = LayOutList(*list, *layout.Find(list), 0);
        ASSERT_EQ(l.columns.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_GE(l.columns[i].room, Cells(U(list->columns[i].heading))) << "heading " << i;
        EXPECT_EQ(l.columns[2].x + l.columns[2].width, l.inner.x + l.inner.width)
            << "the last column takes the rest";
        // Each cut text whole on one line; nothing else there.
        auto onOneLine = [&l](const std::u32string& text) {
            for (const std::u32string& line : l.detailLines)
                if (line.find(text) != std::u32string::npos)
                    return true;
            return false;
        };
        for (std::size_t i = 0; i < 3; ++i) {
            const std::u32string text = U(list->rows[0].cells[i]);
            EXPECT_EQ(onOneLine(text), Cells(text) > l.columns[i].room) << "column " << i;
        }
        EXPECT_EQ(!l.detailLines.empty(), c.destinationCut);
        EXPECT_GE(l.rows.height, 2) << "both rows stay visible";
        if (c.destinationCut) {
            EXPECT_EQ(l.detail.y, l.rows.y + l.rows.height);
        }
    }
}

TEST(ScreenLayoutDialog, ExactCellsAt80x24InEnglish) {
    SetupScreen screen("C.UTF-8");
    const DialogLayout layout = LayOutDialog(*screen.window, 24, 80);
    struct Expected {
        int id;
        Area area;
    };
    const Expected expected[] = {
        // The template's pixels scaled to 78 of 96 cells across; the link
        // widened to its text, the buttons to their labels around their centres.
        {IDC_EXPLANATION, {1, 1, 3, 75}},
        {IDC_GUIDE, {5, 1, 2, 75}},
        {IDC_TARGET_LIST, {7, 1, 9, 74}},
        {IDC_STATUS, {17, 5, 1, 65}},
        {IDC_PROGRESS, {19, 5, 1, 66}},
        {IDC_SUPPORT_LINK, {21, 4, 1, 23}},
        {1, {21, 46, 1, 11}},
        {2, {21, 63, 1, 9}},
    };
    EXPECT_EQ(layout.frame, (Area{0, 0, 24, 80}));
    for (const Expected& e : expected) {
        const Area* a = layout.Find(screen.Item(e.id));
        ASSERT_NE(a, nullptr) << e.id;
        EXPECT_EQ(*a, e.area) << e.id << ": " << a->y << " " << a->x << " " << a->height << " " << a->width;
    }
}

// A larger screen goes to the list: the dialog fills it, the list takes the
// extra lines and, with the texts and the bar that span the dialog, the extra
// columns; what is below the list moves down, what is right of the middle
// moves right.
TEST(ScreenLayoutDialog, TheListGrowsWithTheScreen) {
    struct Case {
        const char* locale;
        int lines, columns;
        bool everyRow; // all 12 rows at once
    };
    const Case cases[] = {{"C.UTF-8", 24, 80, false},     {"C.UTF-8", 40, 120, true},
                          {"C.UTF-8", 50, 160, true},     {"ja_JP.UTF-8", 24, 80, false},
                          {"ja_JP.UTF-8", 40, 120, true}, {"ja_JP.UTF-8", 50, 160, true}};
    int destinationBefore = 0, rowsBefore = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(c.columns) + "x" + std::to_string(c.lines));
        SetupScreen screen(c.locale);
        screen.AddRows(12);
        const DialogLayout layout = LayOutDialog(*screen.window, c.lines, c.columns);
        EXPECT_EQ(layout.frame, (Area{0, 0, c.lines, c.columns}));
        NativeWindow* list = screen.Item(IDC_TARGET_LIST);
        const ListLayout l = LayOutList(*list, *layout.Find(list), 0);
        EXPECT_EQ(l.rows.height >= 12, c.everyRow) << l.rows.height << " rows";
        // Against the template's own size (no scaling, no growth): what is
        // below the list moves down by the extra lines, what is right of the
        // middle moves right by the extra columns, the list and the texts
        // across the dialog keep their margins, the link its place.
        const int naturalColumns = screen.window->rect.Width() / kCellWidth + 2;
        const int naturalLines = screen.window->rect.Height() / kCellHeight + 2;
        if (c.columns >= naturalColumns && c.lines >= naturalLines) {
            const DialogLayout natural = LayOutDialog(*screen.window, naturalLines, naturalColumns);
            const int extraX = c.columns - naturalColumns, extraY = c.lines - naturalLines;
            for (int id : {IDC_STATUS, IDC_PROGRESS, IDC_SUPPORT_LINK, 1, 2}) {
                EXPECT_EQ(layout.Find(screen.Item(id))->y, natural.Find(screen.Item(id))->y + extraY) << id;
            }
            for (int id : {1, 2}) {
                EXPECT_EQ(layout.Find(screen.Item(id))->x, natural.Find(screen.Item(id))->x + extraX) << id;
            }
            EXPECT_EQ(*layout.Find(screen.Item(IDC_SUPPORT_LINK)),
                      (Area{natural.Find(screen.Item(IDC_SUPPORT_LINK))->y + extraY,
                            natural.Find(screen.Item(IDC_SUPPORT_LINK))->x, 1,
                            natural.Find(screen.Item(IDC_SUPPORT_LINK))->width}));
            for (int id : {IDC_TARGET_LIST, IDC_PROGRESS}) {
                const Area* a = layout.Find(screen.Item(id));
                const Area* n = natural.Find(screen.Item(id));
                EXPECT_EQ(a->x, n->x) << id;
                EXPECT_EQ(a->width, n->width + extraX) << id;
            }
            // A text may have widened to the frame at the template's size already.
            for (int id : {IDC_EXPLANATION, IDC_GUIDE}) {
                const Area* a = layout.Find(screen.Item(id));
                const Area* n = natural.Find(screen.Item(id));
                EXPECT_EQ(a->x, n->x) << id;
                EXPECT_GE(a->width, n->width + extraX - 2) << id;
            }
            EXPECT_EQ(layout.Find(list)->height, natural.Find(list)->height + extraY);
        }
        // Each larger screen widens the columns and shows more rows.
        if (c.lines == 24) {
            destinationBefore = 0;
            rowsBefore = 0;
        }
        EXPECT_GT(l.columns[1].room, destinationBefore);
        EXPECT_GT(l.rows.height, rowsBefore);
        destinationBefore = l.columns[1].room;
        rowsBefore = l.rows.height;
    }
}

TEST(ScreenLayoutDialog, ExactCellsAt160x50InEnglish) {
    SetupScreen screen("C.UTF-8");
    screen.AddRows(12);
    const DialogLayout layout = LayOutDialog(*screen.window, 50, 160);
    struct Expected {
        int id;
        Area area;
    };
    const Expected expected[] = {
        // The template's own cells, unscaled; the list 25 lines taller, the
        // list, bar and texts across 62 columns wider, the buttons 62 to the right.
        {IDC_EXPLANATION, {1, 2, 3, 155}},  {IDC_SIGNER, {5, 2, 1, 155}},  {IDC_GUIDE, {6, 2, 2, 155}},
        {IDC_TARGET_LIST, {8, 2, 34, 154}}, {IDC_STATUS, {43, 7, 1, 143}}, {IDC_PROGRESS, {45, 7, 1, 144}},
        {IDC_SUPPORT_LINK, {47, 5, 1, 23}}, {1, {47, 121, 1, 11}},         {2, {47, 142, 1, 9}},
    };
    EXPECT_EQ(layout.frame, (Area{0, 0, 50, 160}));
    for (const Expected& e : expected) {
        const Area* a = layout.Find(screen.Item(e.id));
        ASSERT_NE(a, nullptr) << e.id;
        EXPECT_EQ(*a, e.area) << e.id << ": " << a->y << " " << a->x << " " << a->height << " " << a->width;
    }
}

// A screen in memory: what the controls draw through their entries.
class Canvas : public Painter {
public:
    Canvas(int lines, int columns) : cells(lines, std::u32string(columns, U' ')) {}
    int Put(int y, int x, const std::u32string& text, int width, unsigned) override {
        int used = 0;
        for (char32_t c : text) {
            const int w = CharCells(c);
            if (used + w > width || y < 0 || y >= static_cast<int>(cells.size()) ||
                x + used + w > static_cast<int>(cells[y].size()))
                break;
            cells[y][x + used] = c;
            if (w == 2)
                cells[y][x + used + 1] = kRightHalf;
            used += w;
        }
        return used;
    }
    void Frame(const Area& a, const std::u32string&) override {
        for (int y = a.y; y < a.y + a.height; ++y)
            for (int x = a.x; x < a.x + a.width; ++x)
                cells[y][x] = y == a.y || y == a.y + a.height - 1
                                  ? U'-'
                                  : (x == a.x || x == a.x + a.width - 1 ? U'|' : U' ');
    }
    // Whether a line of the screen holds `text` whole.
    bool Shows(const std::u32string& text) const {
        for (std::u32string line : cells) {
            line.erase(std::remove(line.begin(), line.end(), kRightHalf), line.end());
            if (line.find(text) != std::u32string::npos)
                return true;
        }
        return false;
    }

private:
    static constexpr char32_t kRightHalf = 0; // the second cell of a wide character
    std::vector<std::u32string> cells;
};

// Every control of the setup dialog draws itself through its entry; a list
// of 12 rows shows them all from 120x40 on, and at 80x24 as many as fit.
TEST(ScreenLayoutDialog, EveryRowIsDrawnWhenTheScreenHasTheLines) {
    struct Case {
        const char* locale;
        int lines, columns;
        int rowsShown;
    };
    const Case cases[] = {{"C.UTF-8", 24, 80, 4},       {"C.UTF-8", 40, 120, 12},
                          {"C.UTF-8", 50, 160, 12},     {"ja_JP.UTF-8", 24, 80, 3},
                          {"ja_JP.UTF-8", 40, 120, 12}, {"ja_JP.UTF-8", 50, 160, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(c.columns) + "x" + std::to_string(c.lines));
        SetupScreen screen(c.locale);
        screen.AddRows(12);
        NativeWindow* list = screen.Item(IDC_TARGET_LIST);
        const DialogLayout layout = LayOutDialog(*screen.window, c.lines, c.columns);
        Canvas canvas(c.lines, c.columns);
        int listTop = 0;
        for (const PlacedControl& p : layout.controls)
            Kind(*p.control).Draw(canvas, *p.control, p.area, p.control == list, listTop);
        int shown = 0;
        for (const window::ListRowState& row : list->rows)
            shown += canvas.Shows(U(row.cells[0]) + U" ") ? 1 : 0;
        EXPECT_EQ(shown, c.rowsShown);
        EXPECT_TRUE(canvas.Shows(U(list->rows.front().cells[0]))) << "the current row shows";
        for (const window::ListColumnState& column : list->columns)
            EXPECT_TRUE(canvas.Shows(U(column.heading))) << column.heading;
        for (int id : {1, 2})
            EXPECT_TRUE(canvas.Shows(U"[ " + U(screen.Item(id)->text) + U" ]")) << id;
        EXPECT_TRUE(canvas.Shows(U(screen.Item(IDC_SUPPORT_LINK)->text)));
    }
}

// A dialog without a list keeps the template's size, centred.
TEST(ScreenLayoutDialog, ADialogWithoutAListKeepsItsSize) {
    testsupport::ScopedEnv lcAll("LC_ALL", std::string("C.UTF-8"));
    window::TestDriver driver;
    window::Dialog dialog(IDD_INIT);
    ASSERT_TRUE(dialog.Create());
    WindowSystem::Get().ShowWindow(dialog.Handle(), true);
    const DialogLayout small = LayOutDialog(*dialog.Handle(), 40, 120);
    const DialogLayout large = LayOutDialog(*dialog.Handle(), 50, 160);
    EXPECT_EQ(large.frame.width, small.frame.width);
    EXPECT_EQ(large.frame.height, small.frame.height);
    EXPECT_EQ(large.frame.x, (160 - large.frame.width) / 2);
    EXPECT_EQ(large.frame.y, (50 - large.frame.height) / 2);
    ASSERT_EQ(large.controls.size(), small.controls.size());
    for (std::size_t i = 0; i < small.controls.size(); ++i)
        EXPECT_EQ(large.controls[i].area.width, small.controls[i].area.width);
}

TEST(ScreenLayoutMessageBox, TheMarkerTextAndButtonsFitTheBox) {
    const std::vector<MessageBoxButton> yesNo = {{U"はい", 6}, {U"いいえ", 7}};
    struct Case {
        std::u32string text;
        int lines, columns;
        std::size_t textLines;
    };
    const Case cases[] = {
        {U"インストールを中断してもよろしいですか？", 24, 80, 1},
        {U"File /a/very/long/path/that/goes/on/and/on/and/on/and/on/Protocol/ZORVA/ZORVA.xml already "
         U"exists\nDo "
         U"you want to overwrite it?",
         24, 80, 4},
        {std::u32string(2000, U'x'), 24, 80, 18}, // cut to the screen, marked
        {U"Short", 10, 30, 1},
    };
    for (const Case& c : cases) {
        const MessageBoxLayout m = LayOutMessageBox(c.text, U"(?)", yesNo, c.lines, c.columns);
        SCOPED_TRACE(c.columns);
        EXPECT_EQ(m.lines.size(), c.textLines);
        EXPECT_GE(m.frame.x, 0);
        EXPECT_LE(m.frame.x + m.frame.width, c.columns);
        EXPECT_LE(m.frame.y + m.frame.height, c.lines);
        EXPECT_EQ(m.textX, m.markerX + 4) << "the text keeps a column of its own beside the marker";
        for (const std::u32string& line : m.lines)
            EXPECT_LE(m.textX + Cells(line), m.frame.x + m.frame.width - 2);
        ASSERT_EQ(m.buttons.size(), 2u);
        EXPECT_EQ(m.buttons[0].width, 8);
        EXPECT_EQ(m.buttons[1].width, 10);
        EXPECT_GT(m.buttons[1].x, m.buttons[0].x + m.buttons[0].width);
        EXPECT_LE(m.buttons[1].x + m.buttons[1].width, m.frame.x + m.frame.width - 1);
    }
    const MessageBoxLayout cut = LayOutMessageBox(std::u32string(2000, U'x'), U"", yesNo, 24, 80);
    EXPECT_EQ(cut.lines.back().back(), U'…');
}

} // namespace
