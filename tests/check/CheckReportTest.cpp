// The report's two forms on reports built by hand: how many "no-match" rows
// the lines for people list, and the JSON texts of names in any encoding.
#include <gtest/gtest.h>

#include <string>

#include "installer/check/CheckReport.h"
#include "installer/log/JsonText.h"
#include "support/Fixtures.h"

namespace {

// `noMatch` rows of code "no-match" around one "excluded" row.
CheckReport ReportWithNoMatchRows(std::size_t noMatch) {
    CheckReport report;
    report.package = "/pkg/";
    for (std::size_t i = 0; i < noMatch; ++i) {
        report.dropped.push_back({0u, "NoMatch" + std::to_string(i), "Other", "no-match", "not ours"});
        if (i == noMatch / 2)
            report.dropped.push_back({1u, "Excluded", "Editor Trial", "excluded", "a trial"});
    }
    return report;
}

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(CheckReport, UpTo100NoMatchRowsAreListedMoreAreOnlyCounted) {
    struct Case {
        std::size_t noMatch;
        std::size_t listed;
        const char* countLine; // nullptr: none
    };
    const Case cases[] = {
        {100, 100, nullptr},
        {101, 0, "  (101 no-match rows not shown; --json lists every one)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.noMatch);
        const CheckReport report = ReportWithNoMatchRows(c.noMatch);
        const std::string human = FormatHuman(report);
        EXPECT_EQ(Count(human, " NoMatch"), c.listed) << human;
        EXPECT_EQ(Count(human, " Excluded "), 1u) << human;
        EXPECT_EQ(Count(human, "not shown"), c.countLine ? 1u : 0u) << human;
        if (c.countLine) {
            EXPECT_NE(human.find(c.countLine), std::string::npos) << human;
        }
        EXPECT_NE(human.find("\nInstalled copies left out: " + std::to_string(c.noMatch + 1) + "\n"),
                  std::string::npos)
            << human;
        // The JSON form lists every row whatever their number.
        EXPECT_EQ(Count(FormatJson(report), "\"code\":\"no-match\""), c.noMatch);
    }
}

TEST(JsonString, EscapesWhatJsonNeedsAndKeepsEveryOtherByteRecoverable) {
    struct Case {
        const char* name;
        std::string text;
        std::string json;
    };
    const Case cases[] = {
        {"plain", "Editor 2.1", "\"Editor 2.1\""},
        {"empty", "", "\"\""},
        {"quote and backslash", "C:\\\"A\"", "\"C:\\\\\\\"A\\\"\""},
        {"named control characters", "a\nb\rc\td", "\"a\\nb\\rc\\td\""},
        {"other control characters and DEL", std::string("\x01\x1F\x7F", 3), "\"\\u0001\\u001F\\u007F\""},
        {"NUL", std::string("a\0b", 3), "\"a\\u0000b\""},
        // C1 controls (CSI is U+009B) drive some terminals as ESC [ does.
        {"C1 control characters",
         "a\xC2\x9B"
         "2J\xC2\x80\xC2\xA0",
         "\"a\\u009B2J\\u0080\xC2\xA0\""},
        {"valid UTF-8 of two, three and four bytes", u8"\u00E9\u8868\U0001F600",
         u8"\"\u00E9\u8868\U0001F600\""},
        // Shift-JIS 表 is 0x95 0x5C: its trail byte is a backslash.
        {"Shift-JIS", "\x95\x5C\x8E\xA6", "\"\\u0095\\\\\\u008E\\u00A6\""},
        {"stray continuation byte", "\x80", "\"\\u0080\""},
        {"overlong form", "\xC0\xAF", "\"\\u00C0\\u00AF\""},
        {"surrogate", "\xED\xA0\x80", "\"\\u00ED\\u00A0\\u0080\""},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "\"\\u00F4\\u0090\\u0080\\u0080\""},
        {"cut at the end", "a\xE8\xA1", "\"a\\u00E8\\u00A1\""},
        {"cut before an ASCII byte", "\xE8\xA1z", "\"\\u00E8\\u00A1z\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(JsonString(c.text), c.json);
    }
}

// Columns line up on the terminal under names of wide characters: under
// UTF-8 a Japanese character takes three bytes and two columns.
TEST(CheckReport, TableColumnsLineUpUnderWideCharacters) {
    testsupport::ScopedCodePage utf8(65001);
    CheckReport report;
    report.package = "/pkg/";
    report.targets.push_back({0u, TargetInfo(), std::string(), false});
    report.targets.back().target.displayName = u8"表示ソフト";
    report.targets.back().target.installFolder = "A";
    report.targets.push_back({0u, TargetInfo(), std::string(), false});
    report.targets.back().target.displayName = "Editor";
    report.targets.back().target.installFolder = "B";
    const std::string out = FormatHuman(report);
    const auto lineWith = [&out](const std::string& part) {
        const std::size_t at = out.find(part);
        return out.substr(out.rfind('\n', at) + 1, out.find('\n', at) - out.rfind('\n', at) - 1);
    };
    const std::string japanese = lineWith(u8"表示ソフト");
    const std::string latin = lineWith("\"Editor\"");
    // 5 characters of 3 bytes and 2 columns each: 5 bytes more than columns.
    EXPECT_EQ(japanese.find("\"A\""), latin.find("\"B\"") + 5) << out;
}

// Past the ideographs of planes 2 and 3 a character takes one column, as the
// terminal draws it: a private-use character of plane 15 (4 bytes) pads as one.
TEST(CheckReport, TableColumnsCountPrivateUseCharactersOnce) {
    testsupport::ScopedCodePage utf8(65001);
    CheckReport report;
    report.package = "/pkg/";
    for (const char* name : {"x\xF3\xB0\x80\x80", "\xF0\xA0\x80\x80", "Editor"}) {
        report.targets.push_back({0u, TargetInfo(), std::string(), false});
        report.targets.back().target.displayName = name;
        report.targets.back().target.installFolder = "A";
    }
    const std::string out = FormatHuman(report);
    std::vector<std::size_t> folderAt;
    for (std::size_t at = out.find("\"A\""); at != std::string::npos; at = out.find("\"A\"", at + 1))
        folderAt.push_back(at - out.rfind('\n', at));
    ASSERT_EQ(folderAt.size(), 3u) << out;
    // "x" and U+F0000: 5 bytes, 2 columns; U+20000: 4 bytes, 2 columns; "Editor": 6 of each.
    EXPECT_EQ(folderAt[0], folderAt[2] + 3) << out;
    EXPECT_EQ(folderAt[1], folderAt[2] + 2) << out;
}

} // namespace
