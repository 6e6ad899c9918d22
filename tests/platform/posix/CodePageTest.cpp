// The one conversion module of the POSIX side: the '?' rule for what cannot
// be converted, the UTF-8 decoder, and texts of the active encoding decoded
// for the terminal.
#include "platform/posix/CodePage.h"

#include "platform/Text.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

namespace {

namespace cp = platform::codepage;

using testsupport::ScopedCodePage;

// 表 (U+8868): 95 5C in Shift-JIS, a trail byte with the value of '\'.
const std::string kHyoSjis = "\x95\x5C";
// The same character in UTF-8: three bytes, none of them in the ASCII range.
const std::string kHyoUtf8 = "\xE8\xA1\xA8";

TEST(CodePage, ConvertsWithOneQuestionMarkPerBadCharacter) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* from;
        const char* to;
        std::string expected;
    };
    // The UTF-16 texts are given with their length, since a literal would end at its first zero
    // byte. Some literals are cut in two so that a following 'b' or 'A' is not read as part of the
    // hex escape. A cut or invalid sequence counts as one bad character: E8 A1 at the end gives
    // one '?', not two. Going into UTF-16 the '?' is itself written as two bytes.
    const Case cases[] = {
        {"Shift-JIS to UTF-8", "A" + kHyoSjis + "\\", cp::kShiftJis, cp::kUtf8, "A" + kHyoUtf8 + "\\"},
        {"UTF-8 to Shift-JIS", kHyoUtf8 + "x", cp::kUtf8, cp::kShiftJis, kHyoSjis + "x"},
        {"UTF-16LE to Shift-JIS", std::string("\x68\x88\x41\x00", 4), cp::kUtf16Le, cp::kShiftJis,
         kHyoSjis + "A"},
        {"UTF-16BE to UTF-8", std::string("\x88\x68", 2), cp::kUtf16Be, cp::kUtf8, kHyoUtf8},
        // é has no place in Shift-JIS; the character after it survives.
        {"missing in target", "\xC3\xA9z", cp::kUtf8, cp::kShiftJis, "?z"},
        // An emoji (a surrogate pair) is one character, so one '?'.
        {"pair missing in target", std::string("\x3D\xD8\x00\xDE\x41\x00", 6), cp::kUtf16Le, cp::kShiftJis,
         "?A"},
        {"stray UTF-8 byte",
         "a\x80"
         "b",
         cp::kUtf8, cp::kShiftJis, "a?b"},
        {"invalid Shift-JIS pair", "\x85\x40x", cp::kShiftJis, cp::kUtf8, "?x"},
        {"cut at the end", "ab\xE8\xA1", cp::kUtf8, cp::kShiftJis, "ab?"},
        {"into UTF-16",
         "\x85\x40"
         "A",
         cp::kShiftJis, cp::kUtf16Le, std::string("?\0A\0", 4)},
        {"odd UTF-16 byte", std::string("\x41\x00\x42", 3), cp::kUtf16Le, cp::kUtf8, "A?"},
        {"empty", "", cp::kUtf8, cp::kShiftJis, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cp::Convert(c.bytes, c.from, c.to), c.expected);
    }
}

// The registry-file reader's converters read code page 932 as Windows does
// where iconv refuses the bytes, and write those characters back as the
// same bytes; the default '?' rule stays for everyone else (above).
TEST(CodePage, AsWindowsReadsUnmappedShiftJisAsWindowsDoes) {
    const auto windows = cp::Unconvertible::AsWindows;
    struct Case {
        const char* name;
        std::string sjis;
        std::string utf8;
    };
    const Case cases[] = {
        {"0x80", "a\x80z", "a\xC2\x80z"},
        {"0xA0", "a\xA0z", "a\xEF\xA3\xB0z"},
        {"0xFD to 0xFF", "\xFD\xFE\xFF", "\xEF\xA3\xB1\xEF\xA3\xB2\xEF\xA3\xB3"},
        // A lead byte takes the byte after it, whatever it is.
        {"lead byte, bad trail byte", "\x81\x7Fz", "\xE3\x83\xBBz"},
        {"lead byte, blank after it", "\x81 z", "\xE3\x83\xBBz"},
        {"unused lead row", "\x85\x40z", "\xE3\x83\xBBz"},
        {"lead byte at the end", "ab\x81", "ab\xE3\x83\xBB"},
        {"valid pairs unchanged", kHyoSjis + "\xF0\x40", kHyoUtf8 + "\xEE\x80\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cp::Convert(c.sjis, cp::kShiftJis, cp::kUtf8, windows), c.utf8);
    }
    // Into UTF-16, and the single bytes back from UTF-8 and UTF-16; U+30FB
    // is a character of its own (81 45).
    EXPECT_EQ(cp::Convert("\xA0\x85\x40", cp::kShiftJis, cp::kUtf16Le, windows),
              std::string("\xF0\xF8\xFB\x30", 4));
    EXPECT_EQ(cp::Convert("\xC2\x80\xEF\xA3\xB0\xEF\xA3\xB3\xE3\x83\xBB", cp::kUtf8, cp::kShiftJis, windows),
              "\x80\xA0\xFF\x81\x45");
    EXPECT_EQ(cp::Convert(std::string("\xF1\xF8\x80\x00", 4), cp::kUtf16Le, cp::kShiftJis, windows),
              "\xFD\x80");
    // What Windows has no byte for either stays '?'.
    EXPECT_EQ(cp::Convert("\xC3\xA9\xEF\xA3\xB4", cp::kUtf8, cp::kShiftJis, windows), "??");
    // Without the option the same bytes follow the '?' rule.
    EXPECT_EQ(cp::Convert("\x80\x85\x40", cp::kShiftJis, cp::kUtf8), "??");
}

TEST(CodePage, ConvertsTextsLongerThanOneBuffer) {
    std::string sjis;
    std::string utf8;
    // Makes 15000 bytes of Shift-JIS and 20000 of UTF-8. The repeated unit has three bytes, so a
    // cut at byte 4096 (3 * 1365 + 1) would fall between a lead byte and its trail byte.
    for (int i = 0; i < 5000; ++i) {
        sjis += kHyoSjis + "\\";
        utf8 += kHyoUtf8 + "\\";
    }
    cp::Converter converter(cp::kShiftJis, cp::kUtf8);
    ASSERT_TRUE(converter.IsOpen());
    EXPECT_EQ(converter(sjis), utf8);
    // A second call starts afresh, with nothing left over from the long text.
    EXPECT_EQ(converter(kHyoSjis), kHyoUtf8); // reusable
}

TEST(CodePage, UnknownEncodingGivesQuestionMarks) {
    cp::Converter converter("NO-SUCH-ENCODING", cp::kUtf8);
    EXPECT_FALSE(converter.IsOpen());
    EXPECT_EQ(converter("abc"), "???");
}

// Unlike Convert, which gives one mark for a whole bad sequence, NextUtf8 gives U+FFFD for a
// single bad byte and goes on at the next one. So the surrogate ED A0 80 yields three of them. C0
// AF must not decode to '/', although its bits spell 0x2F.
TEST(CodePage, DecodesUtf8OneCodePointAtATime) {
    struct Case {
        const char* name;
        std::string bytes;
        std::u32string codes;
    };
    const Case cases[] = {
        {"ascii and three bytes", "a" + kHyoUtf8, U"a\x8868"},
        {"four bytes", "\xF0\x9F\x98\x80", U"\x1F600"},
        {"stray continuation",
         "\x80"
         "a",
         U"\xFFFD"
         "a"},
        {"overlong slash", "\xC0\xAF", U"\xFFFD\xFFFD"},
        {"overlong three bytes", "\xE0\x80\xAF", U"\xFFFD\xFFFD\xFFFD"},
        {"surrogate", "\xED\xA0\x80", U"\xFFFD\xFFFD\xFFFD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", U"\xFFFD\xFFFD\xFFFD\xFFFD"},
        {"cut sequence", "\xE8\xA1", U"\xFFFD\xFFFD"},
        {"Shift-JIS bytes", kHyoSjis, U"\xFFFD\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::u32string codes;
        // The loop has no step of its own: NextUtf8 moves the offset on, by at least one byte even
        // for bad input.
        for (std::size_t offset = 0; offset < c.bytes.size();)
            codes.push_back(cp::NextUtf8(c.bytes, offset));
        EXPECT_EQ(codes, c.codes);
        // Validity is derived from the expected codes. This holds as long as no case contains a
        // properly encoded U+FFFD, which is valid UTF-8.
        EXPECT_EQ(cp::IsValidUtf8(c.bytes), c.codes.find(U'\xFFFD') == std::u32string::npos);
    }
    std::string encoded;
    // One code point for each encoded length: 1, 3, 4 and 2 bytes.
    for (char32_t code : {U'a', U'\x8868', U'\x1F600', U'\x00E9'})
        cp::AppendUtf8(encoded, code);
    EXPECT_EQ(encoded, "a" + kHyoUtf8 + "\xF0\x9F\x98\x80\xC3\xA9");
}

TEST(CodePage, ActiveTextsDecodeForTheTerminal) {
    {
        ScopedCodePage active(932);
        // Compares the names as text, not as pointers.
        EXPECT_STREQ(cp::ActiveEncoding(), cp::kShiftJis);
        EXPECT_EQ(cp::ActiveToUtf8(kHyoSjis + "\\"), kHyoUtf8 + "\\");
        EXPECT_EQ(cp::ActiveToCodePoints("A" + kHyoSjis), U"A\x8868");
    }
    ScopedCodePage active(65001);
    EXPECT_STREQ(cp::ActiveEncoding(), cp::kUtf8);
    // The stray byte 0x80 becomes U+FFFD, here as its UTF-8 bytes EF BF BD, and not the '?' that
    // Convert would write.
    EXPECT_EQ(cp::ActiveToUtf8(kHyoUtf8 + "\x80"), kHyoUtf8 + "\xEF\xBF\xBD");
    EXPECT_EQ(cp::ActiveToCodePoints("A" + kHyoUtf8), U"A\x8868");
}

} // namespace
