// UTF-16 bytes of either order decoded to code points and to UTF-8, as the
// settings check, the registry-file reader and the Win32 side's paths read
// them.
#include "platform/Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Utf16, DecodesPairsAndReplacesLoneSurrogates) {
    struct Case {
        const char* name;
        std::string littleEndian; // the same text big-endian is each unit's bytes swapped
        std::string utf8;
    };
    const Case cases[] = {
        {"ASCII and kana", std::string("A\0\x42\x30", 4), "A\xE3\x81\x82"},
        {"pair", std::string("\x3D\xD8\x00\xDE", 4), "\xF0\x9F\x98\x80"},
        {"high surrogate at the end", std::string("A\0\x3D\xD8", 4), "A\xEF\xBF\xBD"},
        {"lone low surrogate",
         std::string("\x00\xDE"
                     "A\0",
                     4),
         "\xEF\xBF\xBD"
         "A"},
        {"high before no low",
         std::string("\x3D\xD8"
                     "A\0",
                     4),
         "\xEF\xBF\xBD"
         "A"},
        {"two highs then a low", std::string("\x3D\xD8\x3D\xD8\x00\xDE", 6), "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
        {"odd last byte left out", std::string("A\0B", 3), "A"},
        {"empty", std::string(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bigEndian = c.littleEndian;
        for (std::size_t i = 0; i + 1 < bigEndian.size(); i += 2)
            std::swap(bigEndian[i], bigEndian[i + 1]);
        std::u16string little;
        std::u16string big;
        platform::AppendUtf16Units(c.littleEndian, false, little);
        platform::AppendUtf16Units(bigEndian, true, big);
        EXPECT_EQ(little, big);
        EXPECT_EQ(little.size(), c.littleEndian.size() / 2);
        EXPECT_EQ(platform::Utf16ToUtf8(little), c.utf8);
    }
}

// Each character moves the offset by its own units only.
TEST(Utf16, StepsOneCharacterAtATime) {
    const std::u16string units = {u'a', 0xD83D, 0xDE00, 0xDC00, u'z'};
    std::size_t offset = 0;
    EXPECT_EQ(platform::NextUtf16(units, offset), U'a');
    EXPECT_EQ(offset, 1u);
    EXPECT_EQ(platform::NextUtf16(units, offset), U'\U0001F600');
    EXPECT_EQ(offset, 3u);
    EXPECT_EQ(platform::NextUtf16(units, offset), U'\uFFFD');
    EXPECT_EQ(offset, 4u);
    EXPECT_EQ(platform::NextUtf16(units, offset), U'z');
    EXPECT_EQ(offset, 5u);
}

} // namespace
