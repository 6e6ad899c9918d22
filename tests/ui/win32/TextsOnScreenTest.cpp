// The setup dialog and the message boxes as they appear on screen, in the
// language of the process (CTest runs this program once per language under
// Wine, see CMakeLists.txt). A text must be drawn with glyphs of its font,
// not the empty boxes of a missing glyph, and must fit its control. The
// control's pixels, read back from the display, are compared with a
// rendering of the expected text in the control's font, so what is checked
// is what the user sees.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

// <windows.h> renames MessageBox to MessageBoxA; the window layer's own
// function keeps its name.
#undef MessageBox

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "discovery/UninstallFixture.h"
#include "installer/engine/InstallerFolder.h"
#include "installer/resources/resource.h"
#include "installer/ui/DlgSetup.h"
#include "package/PackageFixtures.h"
#include "platform/MessageBox.h"
#include "platform/Resources.h"
#include "window/Dialog.h"
#include "window/TestDriver.h"

namespace fs = std::filesystem;

namespace {

std::wstring Text(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, &text[0], static_cast<int>(text.size()))));
    return text;
}

std::string Narrow(const std::wstring& text) {
    int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &out[0], size, nullptr, nullptr);
    out.resize(out.empty() ? 0 : out.size() - 1);
    return out;
}

std::string ClassName(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

HFONT FontOf(HWND window) {
    return reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
}

// The characters of `text` that `font` draws as the missing-glyph box.
// Line breaks and tabs are layout, not glyphs.
std::wstring MissingGlyphs(HFONT font, const std::wstring& text) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    std::vector<WORD> glyphs(text.size() + 1);
    GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()), glyphs.data(),
                     GGI_MARK_NONEXISTING_GLYPHS);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    std::wstring missing;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] >= L' ' && glyphs[i] == 0xFFFF)
            missing += text[i];
    return missing;
}

// How a static control of `style` lays out its text (as DrawText flags).
UINT StaticFormat(LONG style) {
    UINT format = DT_EXPANDTABS | DT_WORDBREAK;
    switch (style & SS_TYPEMASK) {
    case SS_CENTER:
        format |= DT_CENTER;
        break;
    case SS_RIGHT:
        format |= DT_RIGHT;
        break;
    default:
        format |= DT_LEFT;
        break;
    }
    if (style & SS_NOPREFIX)
        format |= DT_NOPREFIX;
    return format;
}

// The size `text` takes in `font` when it wraps at `width` (`format` without
// DT_WORDBREAK: on one line).
SIZE TextExtent(HFONT font, const std::wstring& text, int width, UINT format) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    RECT rect{0, 0, width, 0};
    DrawTextW(dc, text.c_str(), -1, &rect, format | DT_CALCRECT);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

// The pixels of a bitmap, top row first.
std::vector<COLORREF> Pixels(HDC dc, HBITMAP bitmap, int cx, int cy) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = cx;
    info.bmiHeader.biHeight = -cy;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<COLORREF> pixels(static_cast<std::size_t>(cx) * static_cast<std::size_t>(cy));
    GetDIBits(dc, bitmap, 0, static_cast<UINT>(cy), pixels.data(), &info, DIB_RGB_COLORS);
    return pixels;
}

// The pixels of `window`'s client area as the display shows them (a sibling
// that overlaps it does not count), row by row from the top.
std::vector<COLORREF> OnScreen(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    const int cx = client.right, cy = client.bottom;
    HDC screen = GetDC(window);
    HDC shot = CreateCompatibleDC(screen);
    HBITMAP bits = CreateCompatibleBitmap(screen, cx, cy);
    HGDIOBJ old = SelectObject(shot, bits);
    BitBlt(shot, 0, 0, cx, cy, screen, 0, 0, SRCCOPY);
    SelectObject(shot, old);
    std::vector<COLORREF> pixels = Pixels(shot, bits, cx, cy);
    DeleteObject(bits);
    DeleteDC(shot);
    ReleaseDC(window, screen);
    return pixels;
}

// Saves what `window` shows on the display as NAME-LANGUAGE.bmp in the
// folder named by QUARNEL_SCREENSHOTS, when it is set: the pictures a person
// looks at when a check fails, or to see both languages side by side. (Only
// for the setup dialog: read back this way, a message box under Wine comes
// without its child windows.)
void SaveScreenshot(HWND window, const std::string& name, const char* language) {
    const char* folder = std::getenv("QUARNEL_SCREENSHOTS");
    if (!folder || !*folder)
        return;
    RECT client{};
    GetClientRect(window, &client);
    const int cx = client.right, cy = client.bottom;
    const std::vector<COLORREF> pixels = OnScreen(window);

    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = cx;
    info.biHeight = -cy;
    info.biPlanes = 1;
    info.biBitCount = 32;
    info.biCompression = BI_RGB;
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42; // "BM"
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = static_cast<DWORD>(file.bfOffBits + pixels.size() * sizeof(COLORREF));
    fs::create_directories(folder);
    std::ofstream out(fs::path(folder) / (name + "-" + language + ".bmp"), std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof file);
    out.write(reinterpret_cast<const char*>(&info), sizeof info);
    out.write(reinterpret_cast<const char*>(pixels.data()),
              static_cast<std::streamsize>(pixels.size() * sizeof(COLORREF)));
}

// Compares what the static control shows on the display with the control's
// text drawn in its font, colours and layout, and returns how many pixels
// differ. The control is painted first, so the display is up to date.
int DiffersFromRendering(HWND control) {
    RedrawWindow(control, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    GdiFlush();
    RECT client{};
    GetClientRect(control, &client);
    const int cx = client.right, cy = client.bottom;
    const std::vector<COLORREF> a = OnScreen(control);

    HDC screen = GetDC(control);
    HDC expected = CreateCompatibleDC(screen);
    HBITMAP expectedBits = CreateCompatibleBitmap(screen, cx, cy);
    HGDIOBJ oldExpected = SelectObject(expected, expectedBits);
    // The parent chooses the colours, as for the control's own painting.
    auto brush = reinterpret_cast<HBRUSH>(SendMessageW(GetParent(control), WM_CTLCOLORSTATIC,
                                                       reinterpret_cast<WPARAM>(expected),
                                                       reinterpret_cast<LPARAM>(control)));
    FillRect(expected, &client, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
    HGDIOBJ oldFont = SelectObject(expected, FontOf(control));
    const std::wstring text = Text(control);
    RECT rect = client;
    DrawTextW(expected, text.c_str(), -1, &rect, StaticFormat(GetWindowLongW(control, GWL_STYLE)));
    SelectObject(expected, oldFont);

    SelectObject(expected, oldExpected);
    const std::vector<COLORREF> b = Pixels(expected, expectedBits, cx, cy);
    int differ = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        differ += (a[i] & 0xFFFFFF) != (b[i] & 0xFFFFFF);
    DeleteObject(expectedBits);
    DeleteDC(expected);
    ReleaseDC(control, screen);
    return differ;
}

// Every text of the window `parent` (its static controls and buttons):
// drawn with real glyphs, whole within the control, and, for static
// controls, on screen as rendered.
void ExpectTextsWholeAndDrawn(HWND parent, bool compareScreen) {
    int checked = 0;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const std::wstring text = Text(child);
        const std::string className = ClassName(child);
        if (text.empty() || !IsWindowVisible(child) || (className != "Static" && className != "Button"))
            continue;
        SCOPED_TRACE("control " + std::to_string(GetDlgCtrlID(child)) + " \"" + Narrow(text) + "\"");
        ++checked;
        HFONT font = FontOf(child);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(Narrow(MissingGlyphs(font, text)), "") << "drawn as boxes";
        RECT client{};
        GetClientRect(child, &client);
        const LONG style = GetWindowLongW(child, GWL_STYLE);
        if (className == "Static") {
            const SIZE size = TextExtent(font, text, client.right, StaticFormat(style));
            EXPECT_LE(size.cy, client.bottom) << "lines cut off at the bottom";
            EXPECT_LE(size.cx, client.right) << "a word wider than the control";
            // The support link (SS_NOTIFY) paints itself in its own font
            // and colour; its text is still checked above.
            if (compareScreen && !(style & SS_NOTIFY)) {
                EXPECT_EQ(DiffersFromRendering(child), 0) << "the screen differs from the text's rendering";
            }
        } else {
            // A push button draws its label on one line inside its frame.
            const SIZE size = TextExtent(font, text, client.right, DT_SINGLELINE);
            EXPECT_LE(size.cx, client.right - 2 * GetSystemMetrics(SM_CXEDGE)) << "label cut";
            EXPECT_LE(size.cy, client.bottom - 2 * GetSystemMetrics(SM_CYEDGE)) << "label cut";
        }
    }
    EXPECT_GT(checked, 0);
}

// The list's headings and cells in the list's font.
void ExpectListDrawn(HWND list) {
    HFONT font = FontOf(list);
    ASSERT_NE(font, nullptr);
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    const int columns = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
    const int rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    EXPECT_GT(columns, 0);
    EXPECT_GT(rows, 0);
    for (int column = 0; column < columns; ++column) {
        wchar_t buffer[256] = {};
        HDITEMW item{};
        item.mask = HDI_TEXT;
        item.pszText = buffer;
        item.cchTextMax = 256;
        SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item));
        HFONT headerFont = FontOf(header);
        EXPECT_EQ(Narrow(MissingGlyphs(headerFont ? headerFont : font, buffer)), "") << "heading " << column;
        for (int row = 0; row < rows; ++row) {
            wchar_t cell[512] = {};
            LVITEMW lv{};
            lv.iSubItem = column;
            lv.pszText = cell;
            lv.cchTextMax = 512;
            SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&lv));
            EXPECT_EQ(Narrow(MissingGlyphs(font, cell)), "") << "row " << row << " column " << column;
        }
    }
}

// EnumThreadWindows: the visible message box (dialog class) of the thread.
BOOL CALLBACK FindMessageBox(HWND window, LPARAM out) {
    if (ClassName(window) == "#32770" && IsWindowVisible(window)) {
        *reinterpret_cast<HWND*>(out) = window;
        return FALSE;
    }
    return TRUE;
}

class TextsOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        // The environment chooses the language for the whole process.
        language = platform::UiLanguage() == platform::Language::Japanese ? "Japanese" : "English";
        std::printf("interface language: %s\n", language);
    }
    const char* language = "";
};

RECT InParent(HWND window) {
    RECT r;
    GetWindowRect(window, &r);
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// No two visible controls of `parent` share a pixel.
void ExpectNoOverlap(HWND parent) {
    std::vector<HWND> shown;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (IsWindowVisible(child))
            shown.push_back(child);
    for (std::size_t i = 0; i < shown.size(); ++i)
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
            RECT a = InParent(shown[i]), b = InParent(shown[j]), both;
            EXPECT_FALSE(IntersectRect(&both, &a, &b))
                << "control " << GetDlgCtrlID(shown[i]) << " overlaps " << GetDlgCtrlID(shown[j]);
        }
}

int ColumnsWidth(HWND list) {
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    const int columns = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
    int sum = 0;
    for (int c = 0; c < columns; ++c)
        sum += static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(c), 0));
    return sum;
}

TEST_F(TextsOnScreen, SetupDialogShowsEveryTextWhole) {
    SCOPED_TRACE(language);
    testsupport::PackageFolder package;
    testsupport::UninstallFixture registry;
    testsupport::TempFolder targets;
    package.WriteInstallIni("[Install]\nVersion=1.00\nAppCount=1\nSearchMethod=DisplayName\n"
                            "Maker_en=M1\nMaker_ja=M1\nProtocol_en=Serial\nProtocol_ja=Serial\n"
                            "[Install@0]\nSearchString_en=" +
                            registry.Tag() + "\nSearchString_ja=" + registry.Tag() +
                            "\nSRCCount=1\n[Install@0SRC0]\nSRC=SRC/V1\n");
    const std::string folder = (fs::path(targets.path()) / "Editor").string();
    fs::create_directories(folder);
    registry.Add(testsupport::UninstallValues("Editor " + registry.Tag(), folder, "1.00"));

    window::TestDriver driver;
    CDlgSetup dialog(package.ExeFolder());
    bool checked = false;
    driver.Then([&] {
        HWND top = reinterpret_cast<HWND>(driver.TopDialog());
        ASSERT_NE(top, nullptr);
        ASSERT_TRUE(IsWindowVisible(top)) << "the dialog must be on screen";
        SetForegroundWindow(top);
        RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        EXPECT_EQ(driver.Control(IDC_GUIDE).text, platform::LoadText(IDS_GUIDE_SELECT));
        ExpectTextsWholeAndDrawn(top, true);
        ExpectNoOverlap(top);
        // A keyboard user reaches the list first with Tab, then the link and the buttons.
        HWND list = GetDlgItem(top, IDC_TARGET_LIST);
        HWND link = GetDlgItem(top, IDC_SUPPORT_LINK);
        EXPECT_EQ(GetNextDlgTabItem(top, nullptr, FALSE), list);
        EXPECT_EQ(GetNextDlgTabItem(top, list, FALSE), link);
        EXPECT_EQ(GetNextDlgTabItem(top, link, FALSE), GetDlgItem(top, IDOK));
        ExpectListDrawn(list);
        SaveScreenshot(top, "setup-dialog", language);
        checked = true;
        driver.AnswerMessageBox(platform::kIdYes); // Close asks whether to end
        driver.Click(platform::kIdCancel);
    });
    dialog.DoModal();
    EXPECT_TRUE(checked);
    EXPECT_FALSE(driver.Stalled());
}

// A long explanation and the guide get the lines they need at the DPI of
// the display; Tab reaches the support link, which shows its focus, and
// Space and Enter open its address (not a web address here, so it is shown
// in a box); the dialog can be enlarged, the list taking the room, and not
// made smaller than it was shown.
TEST_F(TextsOnScreen, SetupDialogGrowsAndItsLinkTakesTheKeyboard) {
    SCOPED_TRACE(language);
    testsupport::PackageFolder package;
    testsupport::UninstallFixture registry;
    testsupport::TempFolder targets;
    package.WriteInstallIni("[Install]\nVersion=1.00\nAppCount=1\nSearchMethod=DisplayName\n"
                            "[Install@0]\nSearchString_en=" +
                            registry.Tag() + "\nSearchString_ja=" + registry.Tag() +
                            "\nSRCCount=1\n[Install@0SRC0]\nSRC=SRC/V1\n");
    std::string longText;
    for (int i = 0; i < 40; ++i)
        longText += "This package brings the serial driver to every copy. ";
    const std::string address = "support.example/guide";
    package.WriteExtendIni("[SupportSite]\nURL_en=" + address + "\nURL_ja=" + address +
                           "\n[Explanation]\nExplanation_en=" + longText + "\nExplanation_ja=" + longText +
                           "\n");
    const std::string folder = (fs::path(targets.path()) / "Editor").string();
    fs::create_directories(folder);
    registry.Add(testsupport::UninstallValues("Editor " + registry.Tag(), folder, "1.00"));

    window::TestDriver driver;
    CDlgSetup dialog(package.ExeFolder());
    HWND top = nullptr, link = nullptr;
    std::vector<COLORREF> unfocused;
    int steps = 0;
    driver.Then([&] {
        top = reinterpret_cast<HWND>(driver.TopDialog());
        ASSERT_NE(top, nullptr);
        SetForegroundWindow(top);
        RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        std::printf("pixels per inch: %d\n", GetDeviceCaps(GetDC(top), LOGPIXELSX));
        ExpectTextsWholeAndDrawn(top, false);
        ExpectNoOverlap(top);
        link = GetDlgItem(top, IDC_SUPPORT_LINK);
        unfocused = OnScreen(link);
        PostMessageW(GetFocus(), WM_KEYDOWN, VK_TAB, 0);
        ++steps;
    });
    driver.Then([&] {
        ASSERT_EQ(GetFocus(), link) << "Tab from the list goes to the link";
        RedrawWindow(link, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        const std::vector<COLORREF> focused = OnScreen(link);
        int differ = 0;
        for (std::size_t i = 0; i < focused.size() && i < unfocused.size(); ++i)
            differ += (focused[i] & 0xFFFFFF) != (unfocused[i] & 0xFFFFFF);
        EXPECT_GT(differ, 0) << "the focused link looks as it did without the focus";
        PostMessageW(link, WM_KEYDOWN, VK_SPACE, 0);
        ++steps;
    });
    driver.Then([&] {
        ASSERT_EQ(driver.MessageBoxes().size(), 1u) << "Space opens the link";
        EXPECT_EQ(driver.MessageBoxes()[0].text, address);
        PostMessageW(link, WM_KEYDOWN, VK_RETURN, 0);
        ++steps;
    });
    driver.Then([&] {
        ASSERT_EQ(driver.MessageBoxes().size(), 2u) << "Enter opens the link, not the default button";
        EXPECT_EQ(driver.MessageBoxes()[1].text, address);
        EXPECT_EQ(driver.Control(IDC_TARGET_LIST).cells[0][2], "") << "nothing was installed";

        HWND list = GetDlgItem(top, IDC_TARGET_LIST);
        HWND install = GetDlgItem(top, IDOK);
        RECT shown, listBefore = InParent(list), installBefore = InParent(install),
                    linkBefore = InParent(link);
        GetWindowRect(top, &shown);
        const int columnsBefore = ColumnsWidth(list);
        SetWindowPos(top, nullptr, 0, 0, shown.right - shown.left + 100, shown.bottom - shown.top + 60,
                     SWP_NOMOVE | SWP_NOZORDER);
        const RECT listAfter = InParent(list), installAfter = InParent(install), linkAfter = InParent(link);
        EXPECT_EQ(listAfter.right - listAfter.left, listBefore.right - listBefore.left + 100);
        EXPECT_EQ(listAfter.bottom - listAfter.top, listBefore.bottom - listBefore.top + 60);
        EXPECT_EQ(listAfter.top, listBefore.top);
        EXPECT_EQ(ColumnsWidth(list), columnsBefore + 100) << "the columns fill the wider list";
        EXPECT_EQ(installAfter.left, installBefore.left + 100);
        EXPECT_EQ(installAfter.top, installBefore.top + 60);
        EXPECT_EQ(linkAfter.left, linkBefore.left) << "the link stays on the left";
        EXPECT_EQ(linkAfter.top, linkBefore.top + 60);
        ExpectNoOverlap(top);
        // Not smaller than it was shown.
        SetWindowPos(top, nullptr, 0, 0, 100, 100, SWP_NOMOVE | SWP_NOZORDER);
        RECT smallest;
        GetWindowRect(top, &smallest);
        EXPECT_EQ(smallest.right - smallest.left, shown.right - shown.left);
        EXPECT_EQ(smallest.bottom - smallest.top, shown.bottom - shown.top);
        EXPECT_EQ(InParent(install).left, installBefore.left);
        EXPECT_EQ(ColumnsWidth(list), columnsBefore);
        SaveScreenshot(top, "setup-dialog-keyboard", language);
        ++steps;
        driver.AnswerMessageBox(platform::kIdYes);
        driver.Click(platform::kIdCancel);
    });
    dialog.DoModal();
    EXPECT_EQ(steps, 4);
    EXPECT_FALSE(driver.Stalled());
}

// Real message boxes (no test driver): a thread of the test finds each box
// when it is on screen, checks it and answers it.
TEST_F(TextsOnScreen, MessageBoxesShowEveryTextWhole) {
    SCOPED_TRACE(language);
    const struct {
        unsigned text;
        unsigned flags;
    } boxes[] = {
        {IDS_SUMMARY_SUCCESS, platform::kMbIconInformation},
        {IDS_SUMMARY_ERROR, platform::kMbIconExclamation},
        {IDS_ABORT_QUESTION, platform::kMbYesNo | platform::kMbIconQuestion},
        {IDS_NO_TARGET_FOUND, platform::kMbIconExclamation},
    };
    const DWORD thread = GetCurrentThreadId();
    const std::wstring caption = [] {
        const std::string text = platform::LoadText(IDS_MESSAGE_CAPTION);
        int size = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
        std::wstring wide(static_cast<std::size_t>(size), L'\0');
        MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, &wide[0], size);
        wide.resize(wide.empty() ? 0 : wide.size() - 1);
        return wide;
    }();
    for (const auto& box : boxes) {
        const std::string text = platform::LoadText(box.text);
        SCOPED_TRACE("string " + std::to_string(box.text));
        std::atomic<bool> seen{false};
        std::thread watcher([&] {
            for (int tries = 0; tries < 200 && !seen; ++tries) {
                Sleep(50);
                HWND found = nullptr;
                EnumThreadWindows(thread, &FindMessageBox, reinterpret_cast<LPARAM>(&found));
                if (!found)
                    continue;
                Sleep(200); // let it paint
                EXPECT_EQ(Text(found), caption);
                ExpectTextsWholeAndDrawn(found, true);
                seen = true;
                PostMessageW(found, WM_COMMAND, GetDlgItem(found, IDOK) ? IDOK : IDYES, 0);
            }
        });
        window::MessageBox(nullptr, text, platform::LoadText(IDS_MESSAGE_CAPTION), box.flags);
        watcher.join();
        EXPECT_TRUE(seen) << "the message box did not appear";
    }
}

} // namespace
