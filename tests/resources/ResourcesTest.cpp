// The string table through platform/Resources.h, on both sides: every id in
// both languages, exact texts with their escapes and trailing blanks, the
// key names, and formatting.
//
// The language is asked for through LC_ALL. On POSIX that takes effect at
// the next call; on Windows the resource loader fixed it when the process
// started, so each language's cases run only where it is in force (under
// Wine the Japanese ones run in the registration started with
// LC_ALL=ja_JP.UTF-8, which sets QUARNEL_TEST_JAPANESE so that a loader
// that ignores it fails instead of skipping).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Resources.h"
#include "platform/Text.h"
#include "support/Fixtures.h"
#include "support/ScopedLocale.h"

namespace {

using platform::Language;

using testsupport::ScopedCodePage;

// Japanese texts are checked as Shift-JIS (code page 932), the encoding a
// Japanese Windows system hands them out in.
class ResourcesLanguage : public ::testing::TestWithParam<Language> {
protected:
    void SetUp() override {
        const bool japanese = GetParam() == Language::Japanese;
        if (platform::UiLanguage() != GetParam()) {
            const bool required = japanese && std::getenv("QUARNEL_TEST_JAPANESE") != nullptr;
            ASSERT_FALSE(required) << "LC_ALL=ja_JP.UTF-8 did not select the Japanese resources";
            GTEST_SKIP() << "the resource language is fixed at process start on this platform";
        }
    }
    bool Japanese() const { return GetParam() == Language::Japanese; }

private:
    testsupport::ScopedLocale lcAll{GetParam() == Language::Japanese ? "ja_JP.UTF-8" : "C"};
    ScopedCodePage codePage{GetParam() == Language::Japanese ? 932u : 0u};
};

TEST_P(ResourcesLanguage, EveryIdOfTheTableLoadsAndNoOther) {
    for (unsigned id = 103; id <= 143; ++id)
        EXPECT_FALSE(platform::LoadText(id).empty()) << "string " << id;
    for (unsigned id : {0u, 1u, 101u, 102u, 144u, 65535u})
        EXPECT_EQ(platform::LoadText(id), "") << "string " << id;
}

struct TextCase {
    unsigned id;
    const char* english;
    const char* japaneseShiftJis;
};

// Escapes resolved, quotes kept, trailing blanks kept.
const TextCase kTexts[] = {
    {103, "IODriver Installer",
     "I/O\x83h\x83\x89\x83"
     "C\x83o \x83"
     "C\x83\x93\x83X\x83g\x81[\x83\x89"},
    {107, "File %s already exists\nDo you want to overwrite it?",
     "\x83t\x83@\x83"
     "C\x83\x8B %s \x82\xCD\x8A\xF9\x82\xC9\x91\xB6\x8D\xDD\x82\xB5\x82\xDC\x82\xB7\n"
     "\x8F\xE3\x8F\x91\x82\xAB\x82\xB5\x82\xC4\x82\xE6\x82\xEB\x82\xB5\x82\xA2\x82\xC5\x82\xB7\x82\xA9\x81H"},
    {118, "The installation was completed. ",
     "\x83"
     "C\x83\x93\x83X\x83g\x81[\x83\x8B\x82\xAA\x8A\xAE\x97\xB9\x82\xB5\x82\xDC\x82\xB5\x82\xBD"},
    {119,
     "Please select the software to be updated.\nAfter closing all applications, click \"Install\" to begin "
     "installation.",
     nullptr},
    {124, "Close", "\x95\xC2\x82\xB6\x82\xE9"},
    {114, "Status",
     "\x83X\x83"
     "e\x81[\x83^\x83X"},
    {133, "Support Site - \"Brellan!\"",
     "\x83T\x83|\x81[\x83g\x90\xEA\x97p\x83T\x83"
     "C\x83g - Brellan!"},
    {134, "The installer has already running.\nThe installation was interrupted. ",
     "\x83"
     "C\x83\x93\x83X\x83g\x81[\x83\x89\x82\xCD\x8A\xF9\x82\xC9\x8BN\x93\xAE\x82\xB5\x82\xC4\x82\xA2\x82"
     "\xDC\x82\xB7\x81"
     "B\n\x83"
     "C\x83\x93\x83X\x83g\x81[\x83\x8B\x82\xF0\x92\x86\x92"
     "f\x82\xB5\x82\xDC\x82"
     "\xB5\x82\xBD\x81"
     "B"},
};

TEST_P(ResourcesLanguage, TextsAreExact) {
    for (const TextCase& c : kTexts) {
        const char* expected = Japanese() ? c.japaneseShiftJis : c.english;
        if (expected) {
            EXPECT_EQ(platform::LoadText(c.id), expected) << "string " << c.id;
        }
    }
}

// The key names of Install.INI and Extend.INI carry the language's suffix.
TEST_P(ResourcesLanguage, KeyNamesCarryTheLanguageSuffix) {
    const std::string suffix = Japanese() ? "_ja" : "_en";
    const std::vector<std::pair<unsigned, std::string>> keys = {
        {116, "AppName"},       {129, "Maker"}, {130, "Protocol"},     {136, "SearchString"},
        {137, "ExcludeString"}, {138, "URL"},   {140, "ToolTipTitle"}, {142, "Explanation"},
    };
    for (const auto& [id, stem] : keys)
        EXPECT_EQ(platform::LoadText(id), stem + suffix) << "string " << id;
}

TEST_P(ResourcesLanguage, FormatReplacesTheOnePlaceholderWithTheArgumentAsIs) {
    if (Japanese()) {
        EXPECT_EQ(platform::FormatText(112, "Editor 3"),
                  "Editor 3 : \x83"
                  "C\x83\x93\x83X\x83g\x81[\x83\x8B\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB7");
        return;
    }
    struct Case {
        unsigned id;
        std::string argument;
        std::string expected;
    };
    const Case cases[] = {
        {112, "Editor 3", "Editor 3 : Now installing"},
        // An argument with format characters is copied, never interpreted.
        {112, "100% %s %d", "100% %s %d : Now installing"},
        {107, "C:\\Tavorin\\Protocol\\a.dll",
         "File C:\\Tavorin\\Protocol\\a.dll already exists\nDo you want to overwrite it?"},
        {131, "", "Installing the IODriver : \n"},
        {135, "3.10", "The version not supported is installed. Please update it to V3.10 or later."},
        // A text without a placeholder stays as it is.
        {124, "ignored", "Close"},
        // An id that does not exist formats to nothing.
        {144, "ignored", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::FormatText(c.id, c.argument), c.expected) << "string " << c.id;
}

INSTANTIATE_TEST_SUITE_P(Resources, ResourcesLanguage,
                         ::testing::Values(Language::English, Language::Japanese),
                         [](const ::testing::TestParamInfo<Language>& info) {
                             return info.param == Language::Japanese ? "Japanese" : "English";
                         });

} // namespace
