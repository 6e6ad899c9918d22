// Resources handed over by a program (platform/Resources.h), on a small
// table of this test's own: texts in the language read at the hand-over,
// converted to the active encoding, and nothing for an id the table lacks.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/Resources.h"
#include "support/Fixtures.h"

namespace {

using platform::Language;
using testsupport::ScopedEnv;
namespace res = platform::resources;

// Id 8 has no Japanese text and id 9 has no text at all, so the tests can tell a missing
// translation from an unknown id.
const res::StringEntry kStrings[] = {
    {res::kEnglish, 7, "Seven"},
    {res::kJapanese, 7, "なな"},
    {res::kEnglish, 8, "Only English"},
};
const res::ControlTemplate kControls[] = {{1, "Button", "OK", 1, 2, 3, 4, 0x50010001UL, 0}};
const res::DialogTemplate kDialogs[] = {
    {res::kEnglish, 5, "Five", 0, 0, 10, 10, 0x80C80000UL, 0, "", 0, 0, kControls, 1},
};
// The counts 3 and 1 are written by hand and must match the lengths of kStrings and kDialogs.
const platform::ResourceTables kTables{kStrings, 3, kDialogs, 1};

class ResourcesHandOver : public testing::Test {
protected:
    // Runs before the members are destroyed, so the saved tables and button ids can still be read
    // here and put back for later tests.
    ~ResourcesHandOver() override { platform::UseResources(previous, previousButtons); }

    // Read while the fixture is built, before a test body hands over its own tables.
    const platform::ResourceTables previous = platform::ResourcesInUse();
    const platform::MessageBoxTexts previousButtons = platform::MessageBoxTextIds();
    // With this and LANG unset, the LC_ALL that a test sets is what decides the language.
    ScopedEnv lcMessages{"LC_MESSAGES", std::nullopt};
    ScopedEnv lang{"LANG", std::nullopt};
};

TEST_F(ResourcesHandOver, TextsInTheLanguageReadAtTheHandOver) {
    {
        ScopedEnv lcAll("LC_ALL", std::string("ja_JP.UTF-8"));
        platform::UseResources(kTables, {7, 8, 9, 0});
    }
    // The locale changed after the hand-over: the language stays as read.
    EXPECT_EQ(platform::UiLanguage(), Language::Japanese);
    EXPECT_EQ(platform::LoadText(7), "なな");
    EXPECT_EQ(platform::LoadText(8), "") << "no Japanese text of 8";
    {
        testsupport::ScopedCodePage shiftJis(932);
        EXPECT_EQ(platform::LoadText(7), "\x82\xC8\x82\xC8");
    }

    ScopedEnv lcAll("LC_ALL", std::string("C.UTF-8"));
    platform::UseResources(kTables, {7, 8, 9, 0});
    EXPECT_EQ(platform::UiLanguage(), Language::English);
    EXPECT_EQ(platform::LoadText(7), "Seven");
    EXPECT_EQ(platform::LoadText(8), "Only English");
    EXPECT_EQ(platform::LoadText(9), "");
    EXPECT_EQ(platform::FormatText(7, "x"), "Seven");
}

TEST_F(ResourcesHandOver, WhatWasHandedOverIsInUse) {
    platform::UseResources(kTables, {7, 8, 9, 0});
    EXPECT_EQ(platform::ResourcesInUse().strings, kStrings);
    EXPECT_EQ(platform::ResourcesInUse().stringCount, 3u);
    EXPECT_EQ(platform::ResourcesInUse().dialogs, kDialogs);
    EXPECT_EQ(platform::ResourcesInUse().dialogCount, 1u);
    EXPECT_EQ(platform::MessageBoxTextIds().yes, 7u);
    EXPECT_EQ(platform::MessageBoxTextIds().no, 8u);
    EXPECT_EQ(platform::MessageBoxTextIds().ok, 9u);

    platform::UseResources({}, {});
    EXPECT_EQ(platform::ResourcesInUse().stringCount, 0u);
    EXPECT_EQ(platform::LoadText(7), "");
}

} // namespace
