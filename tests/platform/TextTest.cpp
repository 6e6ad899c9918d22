// Character walking in the active code page, comparisons without regard to
// case, token splitting and decimal reading.
#include "platform/Text.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::ScopedCodePage;

// The two code pages are tried in turn on byte 0x95: it is a lead byte under 932 and a plain byte
// under 65001, so the answer must follow the page set last.
TEST(Text, SelectedCodePageIsActive) {
    {
        // The inner block ends this object's life before the second one is made, so the two
        // settings never overlap.
        ScopedCodePage cp(932);
        EXPECT_EQ(platform::ActiveCodePage(), 932u);
        EXPECT_TRUE(platform::IsLeadByte(0x95));
        EXPECT_TRUE(platform::IsLeadByte(0xE0));
        EXPECT_FALSE(platform::IsLeadByte('A'));
        EXPECT_FALSE(platform::IsLeadByte(0xA0)); // half-width katakana range: single byte
    }
    ScopedCodePage cp(65001);
    EXPECT_EQ(platform::ActiveCodePage(), 65001u);
    EXPECT_FALSE(platform::IsLeadByte(0x95));
}

TEST(Text, WalksCharactersOfTheActiveCodePage) {
    struct Case {
        unsigned codePage;
        std::string text;
        std::vector<std::size_t> lengths; // CharLength at each character start
        std::size_t last;
    };
    const Case cases[] = {
        {932, "a\x95\x5C", {1, 2}, 1},            // trail byte 0x5C belongs to its lead
        {932, "\x82\xA0\x82\xA2x", {2, 2, 1}, 4}, // two double-byte characters
        {932, "a\x95", {1, 1}, 1},                // lead byte at the very end
        {65001, "a\x95\x5C", {1, 1, 1}, 2},       // 0x95 is no lead in UTF-8
        {65001, "a\xC3\xA9", {1, 2}, 1},          // U+00E9
        {65001, "\xE3\x81\x82z", {3, 1}, 3},      // U+3042
        {65001, "\xF0\x9F\x98\x80", {4}, 0},      // U+1F600
        {65001, "\xE3\x81", {1, 1}, 1},           // cut sequence walks bytewise
        {65001, "\xC3(", {1, 1}, 1},              // broken sequence
        {65001, "\xE0\x80\xAF", {1, 1, 1}, 2},    // overlong '/' walks bytewise
        {65001, "\xED\xA0\x80", {1, 1, 1}, 2},    // a surrogate is no character
        {65001, "", {}, std::string::npos},
    };
    for (const auto& c : cases) {
        ScopedCodePage cp(c.codePage);
        SCOPED_TRACE(testing::Message()
                     << "code page " << c.codePage << " text of " << c.text.size() << " bytes");
        std::vector<std::size_t> lengths;
        for (std::size_t offset = 0; offset < c.text.size(); offset += platform::CharLength(c.text, offset))
            lengths.push_back(platform::CharLength(c.text, offset));
        EXPECT_EQ(lengths, c.lengths);
        EXPECT_EQ(platform::LastCharOffset(c.text), c.last);
        EXPECT_EQ(platform::CharLength(c.text, c.text.size()), 0u);
    }
}

TEST(Text, ComparesWithoutCaseKeepingDoubleByteCharactersWhole) {
    struct Case {
        unsigned codePage;
        std::string a;
        std::string b;
        // Only the sign of the result is promised, not its size.
        int sign;
    };
    const Case cases[] = {
        {932, "Protocol", "PROTOCOL", 0},
        {932, "PlcInfo", "plcinfo", 0},
        {932, ".xml", ".XML", 0},
        {932, "Manual", "Manuals", -1},
        {932, "abd", "ABC", 1},
        {932, "\x83\x41", "\x83\x61", -1}, // trail bytes 'A'/'a' are not letters here
        {932, "\x82\x60", "\x82\x81", -1}, // full-width A and a do not fold
        {932, "\x83\x41x", "\x83\x41X", 0},
        {932, "\x95\x5C", "\x95/", 1},      // a trail byte is no separator to fold or match
        {65001, "\x83\x41", "\x83\x61", 0}, // single bytes: 'A' folds
        {65001, "\xC3\xA9", "\xC3\x89", 1}, // only ASCII letters fold
        {65001, "", "", 0},
        {65001, "", "a", -1},
    };
    for (const auto& c : cases) {
        ScopedCodePage cp(c.codePage);
        SCOPED_TRACE(testing::Message()
                     << "code page " << c.codePage << ": \"" << c.a << "\" vs \"" << c.b << "\"");
        const int result = platform::CompareNoCase(c.a, c.b);
        // Reduces any int to -1, 0 or 1 so it can be compared with the expected sign.
        EXPECT_EQ((result > 0) - (result < 0), c.sign);
        const int reverse = platform::CompareNoCase(c.b, c.a);
        // Swapping the arguments must flip the sign, which a sort relies on.
        EXPECT_EQ((reverse > 0) - (reverse < 0), -c.sign);
        EXPECT_EQ(platform::EqualsNoCase(c.a, c.b), c.sign == 0);
    }
}

TEST(Text, SplitsTokensAsStrtok) {
    struct Case {
        std::string text;
        // The most tokens to return; 0 means no limit.
        std::size_t max;
        std::vector<std::string> tokens;
    };
    // One token more than the limit of 16: t17 must be dropped, not joined to t16.
    std::string seventeen;
    std::vector<std::string> sixteen;
    for (int i = 1; i <= 17; ++i) {
        seventeen += "t" + std::to_string(i) + ",";
        if (i <= 16)
            sixteen.push_back("t" + std::to_string(i));
    }
    // Runs of separators give no empty tokens, and blanks stay in a token when only the comma
    // separates. The last text is built with its length of 6 because a plain literal would end at
    // the NUL; splitting stops there, so "c" is not returned.
    const Case cases[] = {
        {"Editor,,Sim,", 16, {"Editor", "Sim"}},
        {",Editor, Pro", 16, {"Editor", " Pro"}},
        {"one", 16, {"one"}},
        {",,,", 16, {}},
        {"", 16, {}},
        {seventeen, 16, sixteen},
        {"a,b,c", 0, {"a", "b", "c"}},
        {std::string("a,b\0,c", 6), 0, {"a", "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(platform::SplitTokens(c.text, ",", c.max), c.tokens);
    }
    // Each character of the second argument separates on its own, so ", " between a and b is two
    // separators in a row. With the limit left out all the tokens come back.
    EXPECT_EQ(platform::SplitTokens("a, b;c", ", ;"), (std::vector<std::string>{"a", "b", "c"}));
}

// Values past 32 bits stop at the nearest limit, even where long has 64 bits.
TEST(Text, ReadsDecimalsAsStrtolOnA32BitLong) {
    struct Case {
        std::string text;
        long value;
    };
    // Reading is in base 10 only, so "010" is 10 and "0x10" stops at the x with 0. A sign counts
    // only directly before a digit. The lowest value is written as a subtraction because
    // 2147483648 does not fit a 32-bit long.
    const Case cases[] = {
        {"42", 42},
        {"  -7", -7},
        {"\t\n+5", 5},
        {"12abc", 12},
        {"0x10", 0},
        {"010", 10},
        {"abc", 0},
        {"", 0},
        {"- 3", 0},
        {"2147483647", 2147483647L},
        {"2147483648", 2147483647L},
        {"99999999999999999999", 2147483647L},
        {"-2147483648", -2147483647L - 1},
        {"-99999999999", -2147483647L - 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(platform::ReadDecimal(c.text), c.value);
    }
}

} // namespace
