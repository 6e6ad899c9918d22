// Reading installed copies from the Uninstall registry key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "discovery/UninstallFixture.h"
#include "installer/discovery/UninstallReader.h"

using testsupport::UninstallFixture;
using testsupport::UninstallValues;

namespace {

// The subkey path "<Uninstall>\<name>\" must fit in 260 characters.
const std::size_t kLongestSubkeyName = 260 - std::string(CUninstallReader::kUninstallPath).size() - 2;

// Joins three fields with bars so that an empty one still shows: a copy with only a name reads
// "Bare Q000000001||". The subkey is left out and has to be compared separately.
std::string Describe(const UninstallEntry& entry) {
    return entry.displayName + "|" + entry.installLocation + "|" + entry.displayVersion;
}

// The entries of this fixture: those that mention its tag in a field.
std::vector<std::string> OwnEntries(const std::vector<UninstallEntry>& entries, const std::string& tag) {
    // Keeps the order of the input, so comparing the result with a list checks the enumeration
    // order too. An entry is seen only if a field holds the tag, which is why the nameless and
    // long-named copies below carry it in their folder.
    std::vector<std::string> own;
    for (const UninstallEntry& entry : entries)
        if (Describe(entry).find(tag) != std::string::npos)
            own.push_back(Describe(entry));
    return own;
}

} // namespace

TEST(UninstallLookup, EnumerationListsSubkeysWithADisplayNameInOrder) {
    UninstallFixture registry;
    const std::string& tag = registry.Tag();
    // Longer than the reader's buffer for a value. What follows depends on the field: as a version
    // it reads as empty and the entry stays, as a display name it drops the whole entry.
    const std::string longText(1100, 'x');
    registry.Add(UninstallValues("Editor " + tag, "C:\\Editor", "2.10.100"));
    const std::string noName = registry.Add(UninstallValues(std::nullopt, "C:\\NoName " + tag, "1.0"));
    registry.Add(UninstallValues("", "C:\\EmptyName " + tag)); // a stored empty name is a name
    registry.Add(UninstallValues("Bare " + tag));
    registry.Add(UninstallValues("LongVersion " + tag, "C:\\LongVersion", longText));
    const std::string longName = registry.Add(UninstallValues(longText, "C:\\LongName " + tag));
    registry.Add(UninstallValues("Alpha " + tag, "C:\\Alpha", "1.0"));
    // Pads the name to exactly the longest length that fits. With an Uninstall path of 51
    // characters that is 260 - 51 - 2 = 207: the 10 of the tag and 197 of 'k'. Since '-' sorts
    // before 'k', this name also follows the numbered ones in byte order.
    registry.AddSubkey(tag + std::string(kLongestSubkeyName - tag.size(), 'k'),
                       UninstallValues("Longest path " + tag));
    // One character over the limit: the subkey is still enumerated, but its path no longer fits,
    // so it must turn up among the unnamed.
    const std::string tooLong = tag + std::string(kLongestSubkeyName + 1 - tag.size(), 'k');
    registry.AddSubkey(tooLong, UninstallValues("Too long a path " + tag));

    CUninstallReader reader;
    ASSERT_TRUE(reader.Open());
    std::vector<UninstallEntry> entries;
    std::vector<std::string> unnamed;
    EXPECT_TRUE(reader.Enumerate(entries, &unnamed));
    reader.Close();

    EXPECT_EQ(OwnEntries(entries, tag), (std::vector<std::string>{
                                            "Editor " + tag + "|C:\\Editor|2.10.100",
                                            "|C:\\EmptyName " + tag + "|",
                                            "Bare " + tag + "||",
                                            "LongVersion " + tag + "|C:\\LongVersion|",
                                            "Alpha " + tag + "|C:\\Alpha|1.0",
                                            "Longest path " + tag + "||",
                                        }));
    // The subkeys left out are named, in the same order: no DisplayName, one
    // too long for the buffer, a path too long to open.
    std::vector<std::string> ownUnnamed;
    for (const std::string& name : unnamed)
        if (name.compare(0, tag.size(), tag) == 0)
            ownUnnamed.push_back(name);
    EXPECT_EQ(ownUnnamed, (std::vector<std::string>{noName, longName, tooLong}));
    // Totals hold only where no other program has subkeys: the nine added above split into six
    // entries and three unnamed.
    if (registry.Isolated()) {
        EXPECT_EQ(entries.size(), 6u);
        EXPECT_EQ(unnamed.size(), 3u);
    }

    // The key must be open to be enumerated.
    std::vector<UninstallEntry> none;
    // The reader was closed above, so this call must fail and leave the list empty.
    EXPECT_FALSE(reader.Enumerate(none));
    EXPECT_TRUE(none.empty());
}

TEST(UninstallLookup, FindByGuidReadsTheSubkeyNamedByTheText) {
    UninstallFixture registry;
    const std::string& tag = registry.Tag();
    const std::string present = registry.NewGuid();
    const std::string nameless = registry.NewGuid();
    const std::string absent = registry.NewGuid();
    const std::string plain = tag + " not a GUID";
    registry.AddSubkey(present, UninstallValues("Editor " + tag, "C:\\Editor", "3.0"));
    registry.AddSubkey(nameless, UninstallValues(std::nullopt, "C:\\Nameless", "3.0"));
    registry.AddSubkey(plain, UninstallValues("Plain " + tag));

    struct Case {
        std::string guid;
        bool found;
        std::string entry;
    };
    // The nameless subkey does exist and has a folder and version, yet counts as not found and
    // yields none of its values. Cutting 36 characters from position 1 strips just the braces from
    // the 38-character GUID.
    const Case cases[] = {
        {present, true, "Editor " + tag + "|C:\\Editor|3.0"},
        {nameless, false, "||"},
        {absent, false, "||"},
        {present.substr(1, 36), false, "||"}, // braces are part of the name
        {plain, true, "Plain " + tag + "||"}, // the text is not checked to be a GUID
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("GUID " + c.guid);
        // Every field starts out filled, so a lookup that fails without clearing the entry shows
        // up as "stale" in the comparisons below.
        UninstallEntry entry{"stale", "stale", "stale", "stale"};
        const std::string expectedSubkey = c.found ? c.guid : "";
        EXPECT_EQ(CUninstallReader::FindByGuid(c.guid, entry), c.found);
        EXPECT_EQ(Describe(entry), c.entry);
        EXPECT_EQ(entry.subkey, expectedSubkey);
    }
}

TEST(UninstallLookup, AMissingUninstallKeyCannotBeOpened) {
    UninstallFixture registry;
    registry.Add(UninstallValues("Editor " + registry.Tag()));
    // A subkey was added first, so the failure to open comes from the removed key and not from a
    // registry that never held anything.
    if (!registry.RemoveUninstallKey())
        GTEST_SKIP() << "the Uninstall key cannot be removed from this registry";
    CUninstallReader reader;
    EXPECT_FALSE(reader.Open());
    std::vector<UninstallEntry> entries;
    EXPECT_FALSE(reader.Enumerate(entries));
    EXPECT_TRUE(entries.empty());
}

TEST(UninstallLookup, AnEmptyUninstallKeyListsNothing) {
    UninstallFixture registry;
    if (!registry.Isolated())
        GTEST_SKIP() << "the Uninstall key of this registry holds other programs' entries";
    CUninstallReader reader;
    ASSERT_TRUE(reader.Open());
    std::vector<UninstallEntry> entries;
    // An open key without subkeys is a success with an empty list, unlike the missing key above,
    // where enumerating returns false.
    EXPECT_TRUE(reader.Enumerate(entries));
    EXPECT_TRUE(entries.empty());
}
