// The rules of the registry tree that the recorded answers rely on: names
// compare through Windows' upper-case table, whatever the locale, and a
// removed key or value is gone until it is made again.
#include <gtest/gtest.h>

#include <clocale>

#include "platform/posix/RegistryTree.h"

namespace {

using platform::RegistryTree;

TEST(RegistryTreeRules, NamesCompareThroughWindowsUpperCaseTable) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"\xC3\x89\x63lair", "\xC3\xA9\x43LAIR", true}, // Éclair, éCLAIR
        {"\xCE\xA9", "\xCF\x89", true},                 // Ω, ω
        {"\xEF\xBC\xA1", "\xEF\xBD\x81", true},         // Ａ, ａ
        {"\xC3\x9F", "\xE1\xBA\x9E", false},            // ß, ẞ: ß has no single capital
        {"\xC4\xB1", "I", false},                       // dotless ı is not folded to I
        {"\xC7\x85", "\xC7\x84", false},                // titlecase ǅ stays
        {"\xC2\xB5", "\xCE\x9C", false},                // micro sign, Μ
        {"abc", "ABC", true},
    };
    // A Turkish or any other locale changes nothing.
    std::setlocale(LC_ALL, "C.UTF-8");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        RegistryTree tree(65001);
        EXPECT_EQ(tree.SameName(c.a, c.b), c.same);
        const std::size_t key = tree.AddSubkey(RegistryTree::root, c.a);
        EXPECT_EQ(tree.AddSubkey(RegistryTree::root, c.b) == key, c.same);
        tree.SetValue(key, c.a, 1, "x");
        EXPECT_EQ(tree.Value(key, c.b).has_value(), c.same);
    }
    std::setlocale(LC_ALL, "C");
    // Under code page 932 the Shift-JIS names are compared as their characters.
    RegistryTree japanese(932);
    EXPECT_TRUE(japanese.SameName("\x82\x60", "\x82\x81"));  // Ａ, ａ
    EXPECT_TRUE(japanese.SameName("\x84\x40", "\x84\x70"));  // А, а
    EXPECT_FALSE(japanese.SameName("\x83\x5C", "\x83\x5D")); // ソ, ゾ
}

TEST(RegistryTreeRules, RemovedKeysAndValuesAreGoneUntilMadeAgain) {
    for (int values : {3, 40}) { // values searched one by one, and through the index
        SCOPED_TRACE(values);
        RegistryTree tree;
        const std::size_t key = tree.AddSubkey(RegistryTree::root, "A");
        const std::size_t below = tree.AddSubkey(key, "S");
        tree.SetValue(below, "deep", 1, "d");
        for (int i = 0; i < values; ++i)
            tree.SetValue(key, "V" + std::to_string(i), 1, std::to_string(i));
        tree.RemoveValue(key, "v1");
        EXPECT_FALSE(tree.Value(key, "V1"));
        EXPECT_EQ(tree.Key(key).values.size(), static_cast<std::size_t>(values - 1));
        for (const platform::RegistryValue value : tree.Key(key).values)
            EXPECT_NE(value.name, "V1");
        tree.SetValue(key, "v1", 1, "again");
        ASSERT_TRUE(tree.Value(key, "V1"));
        EXPECT_EQ(tree.Value(key, "V1")->name, "v1"); // made again, under its new spelling
        EXPECT_EQ(tree.Key(key).values.size(), static_cast<std::size_t>(values));
        tree.SetValue(key, "V2", 1, "other");
        EXPECT_EQ(tree.Value(key, "v2")->name, "V2"); // set again, keeping its spelling

        tree.RemoveSubkey(RegistryTree::root, "a");
        EXPECT_EQ(tree.Subkey(RegistryTree::root, "A"), RegistryTree::npos);
        const std::size_t again = tree.AddSubkey(RegistryTree::root, "a");
        ASSERT_NE(again, RegistryTree::npos);
        EXPECT_NE(again, key);
        EXPECT_EQ(tree.Subkey(again, "S"), RegistryTree::npos);
        EXPECT_TRUE(tree.Key(again).values.empty());
        tree.SortSubkeys();
        ASSERT_EQ(tree.Key(RegistryTree::root).subkeys.size(), 1u);
        EXPECT_EQ(tree.Key(RegistryTree::root).subkeys[0], again);
    }
}

} // namespace
