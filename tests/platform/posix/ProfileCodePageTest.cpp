// Settings files read under each active encoding. The Windows reader follows
// the system's ANSI code page, which a test there cannot select, so these
// cases run on POSIX only.
#include "platform/Profile.h"

#include "platform/Text.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

namespace {

using testsupport::ScopedCodePage;

// "日本語" in each encoding.
const std::string kUtf8 = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";
const std::string kShiftJis = "\x93\xFA\x96\x7B\x8C\xEA";
const std::string kUtf16 = std::string("\xE5\x65\x2C\x67\x9E\x8a", 6);

std::string Utf16(const std::string& ascii) {
    std::string out;
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

std::string Read(const std::string& path, std::size_t size) {
    std::string buffer(size, '#');
    const std::size_t count = platform::ReadProfileString("Install", "Maker_ja", "", &buffer[0], size, path);
    EXPECT_EQ(buffer[count], '\0');
    return buffer.substr(0, count);
}

TEST(ProfileCodePage, MarkedFilesAreConvertedToTheActiveEncoding) {
    testsupport::TempFolder temp;
    const std::string utf16 = temp / "utf16.ini";
    const std::string utf8 = temp / "utf8.ini";
    const std::string plain = temp / "sjis.ini";
    const std::string plainUtf8 = temp / "plain-utf8.ini";
    testsupport::WriteFile(utf16, "\xFF\xFE" + Utf16("[Install]\r\nMaker_ja=") + kUtf16 + Utf16("\r\n"));
    testsupport::WriteFile(utf8, "\xEF\xBB\xBF[Install]\nMaker_ja=" + kUtf8 + "\n");
    testsupport::WriteFile(plain, "[Install]\nMaker_ja=" + kShiftJis + "\n");
    testsupport::WriteFile(plainUtf8, "[Install]\nMaker_ja=" + kUtf8 + "\n");

    struct Case {
        unsigned codePage;
        std::string path;
        std::size_t size;
        std::string value;
    };
    const Case cases[] = {
        {932, utf16, 64, kShiftJis},
        {932, utf8, 64, kShiftJis},
        {932, plain, 64, kShiftJis},             // unmarked, not UTF-8: Shift-JIS already
        {932, plainUtf8, 64, kShiftJis},         // unmarked, all valid UTF-8: converted
        {932, utf16, 4, kShiftJis.substr(0, 2)}, // a character is never cut in two
        {932, utf16, 5, kShiftJis.substr(0, 4)},
        {65001, utf16, 64, kUtf8},
        {65001, utf8, 64, kUtf8},
        {65001, utf16, 6, kUtf8.substr(0, 3)},
        {65001, plain, 64, kUtf8}, // unmarked, not UTF-8: read as Shift-JIS
        {65001, plainUtf8, 64, kUtf8},
        {65001, plain, 7, kUtf8.substr(0, 6)},
    };
    for (const auto& c : cases) {
        ScopedCodePage cp(c.codePage);
        SCOPED_TRACE(testing::Message()
                     << "code page " << c.codePage << ", " << c.path << ", size " << c.size);
        EXPECT_EQ(Read(c.path, c.size), c.value);
    }
}

// A package saved on Japanese Windows: Shift-JIS with CRLF, no mark, names
// and values whose second bytes are 0x5C ('\\') and letters. Under a UTF-8
// locale every text reads as UTF-8, so keys of either encoding's spelling
// match what the installer looks for; a byte that is neither UTF-8 nor
// Shift-JIS becomes one '?'.
TEST(ProfileCodePage, UnmarkedShiftJisFromJapaneseWindowsReadsAsUtf8) {
    ScopedCodePage cp(65001);
    testsupport::TempFolder temp;
    const std::string path = temp / "Install.INI";
    // 表示 (0x95 0x5C 0x8E 0xA6), ソフト (0x83 0x5C 0x83 0x74 0x83 0x67), 能.
    testsupport::WriteFile(path, "[Install]\r\nMaker_ja=\x95\x5C\x8E\xA6\r\n[Install@0]\r\n"
                                 "SearchString_ja=\x83\x5C\x83\x74\x83\x67,Editor\r\n"
                                 "\x94\x5C=\x94\x5C\r\nBroken=a\x80\xFD\r\n");
    char buffer[64];
    EXPECT_EQ(platform::ReadProfileString("Install", "Maker_ja", "", buffer, sizeof buffer, path), 6u);
    EXPECT_STREQ(buffer, u8"表示");
    EXPECT_EQ(platform::ReadProfileString("Install@0", "SearchString_ja", "", buffer, sizeof buffer, path),
              16u);
    EXPECT_STREQ(buffer, u8"ソフト,Editor");
    EXPECT_EQ(platform::ReadProfileString("Install@0", u8"能", "", buffer, sizeof buffer, path), 3u);
    EXPECT_STREQ(buffer, u8"能");
    EXPECT_EQ(platform::ReadProfileString("Install@0", "Broken", "", buffer, sizeof buffer, path), 3u);
    EXPECT_STREQ(buffer, "a??");
}

// Names fold ASCII letters only; a double-byte character whose second byte
// is a letter is a different character from the one with the other case.
TEST(ProfileCodePage, DoubleByteNamesDoNotFold) {
    ScopedCodePage cp(932);
    testsupport::TempFolder temp;
    const std::string path = temp / "names.ini";
    testsupport::WriteFile(path, "[\x83\x41]\nKey=katakana a\n[Install]\nKEY=ascii\n");
    char buffer[32];
    EXPECT_EQ(platform::ReadProfileString("\x83\x41", "key", "none", buffer, sizeof buffer, path), 10u);
    EXPECT_STREQ(buffer, "katakana a");
    EXPECT_EQ(platform::ReadProfileString("\x83\x61", "Key", "none", buffer, sizeof buffer, path), 4u);
    EXPECT_STREQ(buffer, "none");
    EXPECT_EQ(platform::ReadProfileString("install", "key", "none", buffer, sizeof buffer, path), 5u);
    EXPECT_STREQ(buffer, "ascii");
}

} // namespace
