// The target list's look-ups, duplicate rule and order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installer/discovery/TargetList.h"

namespace {

// Fills just the two fields that the look-ups, the duplicate rule and the sort are tested on.
TargetInfo Target(const std::string& name, const std::string& folder) {
    TargetInfo target;
    target.displayName = name;
    target.installFolder = folder;
    return target;
}

// Joins name and folder as "A|4", so one comparison checks both the order and which record stands
// where.
std::vector<std::string> NamesAndFolders(const TargetList& targets) {
    std::vector<std::string> result;
    for (const TargetInfo& target : targets)
        result.push_back(target.displayName + "|" + target.installFolder);
    return result;
}

} // namespace

TEST(TargetList, LookUpsCompareExactly) {
    const TargetList targets = {Target("Editor", "C:\\A"), Target("Simulator", "C:\\B\\")};
    struct Case {
        std::string text;
        bool folder;
        bool name;
    };
    const Case cases[] = {
        {"C:\\A", true, false},   {"c:\\a", false, false},   {"C:\\A\\", false, false},
        {"C:/A", false, false},   {"C:\\B\\", true, false},  {"Editor", false, true},
        {"editor", false, false}, {"Editor ", false, false}, {"Simulator", false, true},
        {"", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("text '" + c.text + "'");
        EXPECT_EQ(ContainsFolder(c.text, targets), c.folder);
        EXPECT_EQ(ContainsName(c.text, targets), c.name);
    }
    // An empty text finds nothing in an empty list either.
    EXPECT_FALSE(ContainsFolder("", TargetList()));
    EXPECT_FALSE(ContainsName("", TargetList()));
}

// Folder and name are looked up separately, so they need not come from one record: Simulator in
// C:\A counts as a duplicate although the list has Simulator in C:\B and Editor in C:\A.
TEST(TargetList, ACopyIsADuplicateWhenItsFolderAndItsNameAreBothListed) {
    const TargetList targets = {Target("Editor", "C:\\A"), Target("Simulator", "C:\\B")};
    struct Case {
        const char* name;
        const char* folder;
        bool duplicate;
    };
    const Case cases[] = {
        {"Editor", "C:\\A", true},    // the same copy again
        {"Editor", "C:\\C", false},   // same name, other folder
        {"Viewer", "C:\\A", false},   // same folder, other name
        {"Simulator", "C:\\A", true}, // folder and name listed by different records
        {"editor", "C:\\A", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " in " + c.folder);
        EXPECT_EQ(IsDuplicateTarget(c.folder, c.name, targets), c.duplicate);
    }
}

TEST(TargetList, SortsByDisplayNameInByteOrderKeepingEqualNamesInDiscoveryOrder) {
    struct Case {
        std::vector<std::string> names;
        std::vector<std::string> sorted;
    };
    // Digits are compared as characters, not as numbers: "Editor 10" comes before "Editor 9"
    // because 1 is less than 9. A name that is the beginning of another comes first, so the empty
    // name leads.
    const Case cases[] = {
        {{"beta", "Alpha", "alpha"}, {"Alpha", "alpha", "beta"}},
        {{"alpha", "Zeta"}, {"Zeta", "alpha"}},
        // Bytes above 0x7F are unsigned: a multibyte name sorts after ASCII letters.
        {{"\xE3\x81\x82", "zeta", "Zeta"}, {"Zeta", "zeta", "\xE3\x81\x82"}},
        {{"Editor 10", "Editor 9", "Editor", ""}, {"", "Editor", "Editor 10", "Editor 9"}},
    };
    for (const Case& c : cases) {
        TargetList targets;
        for (const std::string& name : c.names)
            targets.push_back(Target(name, ""));
        SortByDisplayName(targets);
        std::vector<std::string> names;
        for (const TargetInfo& target : targets)
            names.push_back(target.displayName);
        EXPECT_EQ(names, c.sorted);
    }

    // The folders number the records in the order of discovery. Same has to come out as 1, 3, 5
    // and B as 2, 6, which a sort that is not stable would not guarantee.
    TargetList targets = {Target("Same", "1"), Target("B", "2"),    Target("Same", "3"),
                          Target("A", "4"),    Target("Same", "5"), Target("B", "6")};
    SortByDisplayName(targets);
    EXPECT_EQ(NamesAndFolders(targets),
              (std::vector<std::string>{"A|4", "B|2", "B|6", "Same|1", "Same|3", "Same|5"}));
}
