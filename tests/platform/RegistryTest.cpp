// The registry service read against one table of Uninstall entries: on POSIX
// from files that real tools wrote, on Windows (under Wine) from the registry
// itself. Both sides must give the same names, order, values and failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "RegistryTestTable.h"
#include "platform/Registry.h"

namespace {

using platform::RegistryKey;
using namespace registrytest;

// The bytes RegQueryValueExA gives for a table value.
std::string ExpectedBytes(const ExpectedValue& value) {
    // Text carries its terminator in the byte count, so "2.0" becomes 4 bytes. A multi-string's
    // data already ends its last string, and the added byte closes the list: 13 bytes become 14.
    // Other types are compared as raw bytes.
    return IsText(value.type) ? ToActiveEncoding(value.data) + '\0' : value.data;
}

// Leaves out paths with a backslash, such as QuarnelTest.MixedCASE\Nested, which lie a level
// deeper. The table's order is kept, since the enumeration test uses this list as the expected
// order.
std::vector<std::string> TopLevelNames() {
    std::vector<std::string> names;
    for (const ExpectedKey& key : UninstallTable())
        if (key.path.find('\\') == std::string::npos)
            names.push_back(key.path);
    return names;
}

// Lets the tests pass over subkeys that are not from the table, which a real registry may hold as
// well. The comparison is exact, so a name returned in other case does not count.
bool IsTopLevelTableName(const std::string& name) {
    std::vector<std::string> names = TopLevelNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Walks the subkeys of `key` as the Uninstall search does: up to "no more
// items", going on after an index that fails.
std::vector<std::pair<std::string, RegistryKey::EnumResult>> Enumerate(const RegistryKey& key,
                                                                       std::uint32_t maxLength) {
    // Entry i belongs to registry index i: a failed index keeps its place with an empty name, so
    // walks with different length limits can be compared position by position.
    std::vector<std::pair<std::string, RegistryKey::EnumResult>> found;
    // The bound ends the walk even if "no more items" never comes.
    for (std::uint32_t index = 0; index < 100000; ++index) {
        std::string name;
        RegistryKey::EnumResult result = key.EnumerateSubkey(index, name, maxLength);
        if (result == RegistryKey::EnumResult::NoMoreItems)
            break;
        found.emplace_back(result == RegistryKey::EnumResult::Ok ? name : std::string(), result);
    }
    return found;
}

// The source is a member, so the table is put in place before each test body and taken away after
// it, once for every source case.
class RegistryUninstall : public ::testing::TestWithParam<SourceCase> {
protected:
    UninstallSource source{GetParam()};
};

TEST_P(RegistryUninstall, EnumeratesTheDirectSubkeysInRegistryOrder) {
    RegistryKey uninstall;
    ASSERT_TRUE(uninstall.OpenMachineKey(kUninstallPath));
    std::vector<std::string> seen;
    for (const auto& [name, result] : Enumerate(uninstall, 1024)) {
        // With room for 1024 characters no index may fail, not even one of a name outside the
        // table.
        ASSERT_EQ(result, RegistryKey::EnumResult::Ok);
        EXPECT_NE(name, "Nested") << "a subkey of a subkey is no entry of the Uninstall key";
        if (IsTopLevelTableName(name))
            seen.push_back(name);
    }
    EXPECT_EQ(seen, TopLevelNames());
}

TEST_P(RegistryUninstall, ANameThatDoesNotFitFailsItsIndexOnly) {
    RegistryKey uninstall;
    ASSERT_TRUE(uninstall.OpenMachineKey(kUninstallPath));
    const auto full = Enumerate(uninstall, 1024);
    // 18 characters hold "QuarnelTest.Dword" and its terminator, and no
    // longer name.
    const auto narrow = Enumerate(uninstall, 18);
    // The loop below uses one index for both lists, so a name that does not fit must still take up
    // its index and not end the walk early.
    ASSERT_EQ(narrow.size(), full.size());
    int fitting = 0, failing = 0;
    for (std::size_t i = 0; i < full.size(); ++i) {
        const std::string& name = full[i].first;
        if (!IsTopLevelTableName(name))
            continue;
        SCOPED_TRACE(name);
        // The limit counts the terminator: QuarnelTest.Plain has 17 characters and fits in 18,
        // while QuarnelTest.NoName has 18 and would need 19.
        if (name.size() < 18) {
            EXPECT_EQ(narrow[i].second, RegistryKey::EnumResult::Ok);
            EXPECT_EQ(narrow[i].first, name);
            ++fitting;
        } else {
            EXPECT_EQ(narrow[i].second, RegistryKey::EnumResult::Failed);
            ++failing;
        }
    }
    // Both outcomes must occur, or the comparison would prove only half of the rule.
    EXPECT_GT(fitting, 0);
    EXPECT_GT(failing, 0);
}

TEST_P(RegistryUninstall, ReadsEveryValueAsRegQueryValueExAGivesIt) {
    for (const ExpectedKey& expected : UninstallTable()) {
        SCOPED_TRACE(expected.path);
        RegistryKey key;
        // The lookup formats a subkey path with a trailing backslash.
        ASSERT_TRUE(key.OpenMachineKey(std::string(kUninstallPath) + "\\" + expected.path + "\\"));
        for (const ExpectedValue& value : expected.values) {
            SCOPED_TRACE(value.name);
            const std::string bytes = ExpectedBytes(value);
            char buffer[1024];
            std::uint32_t size = sizeof buffer;
            bool read = key.QueryValue(value.name, buffer, size);
            // Taken by the DisplayVersion of QuarnelTest.Long: 1100 characters and a terminator
            // make 1101 bytes, more than the 1024 offered. The second query, with 4096 bytes,
            // shows that the value is there and that only the room was lacking.
            if (bytes.size() > sizeof buffer) {
                EXPECT_FALSE(read) << "a value longer than the buffer fails";
                std::vector<char> large(4096);
                // The size is both the room offered and the length returned, so it is set anew for
                // the larger buffer.
                size = static_cast<std::uint32_t>(large.size());
                ASSERT_TRUE(key.QueryValue(value.name, large.data(), size));
                EXPECT_EQ(std::string(large.data(), size), bytes);
            } else {
                ASSERT_TRUE(read);
                EXPECT_EQ(std::string(buffer, size), bytes);
            }
        }
        for (const std::string& name : expected.missing) {
            char buffer[1024];
            std::uint32_t size = sizeof buffer;
            EXPECT_FALSE(key.QueryValue(name, buffer, size)) << name;
        }
    }
}

TEST_P(RegistryUninstall, KeyAndValueNamesCompareWithoutCase) {
    RegistryKey key;
    // Every part of the path but CurrentVersion differs in case from the stored names, and so does
    // the value name below.
    ASSERT_TRUE(
        key.OpenMachineKey("software\\MICROSOFT\\windows\\CurrentVersion\\UNINSTALL\\quarneltest.mixedcase"));
    char buffer[64];
    std::uint32_t size = sizeof buffer;
    ASSERT_TRUE(key.QueryValue("displayNAME", buffer, size));
    // Ten characters and the terminator.
    EXPECT_EQ(std::string(buffer, size), std::string("Mixed Case", 11));
}

TEST_P(RegistryUninstall, AKeyThatIsNotThereDoesNotOpen) {
    const std::string uninstall = kUninstallPath;
    // In turn: a name that no entry has, a subkey that exists only below QuarnelTest.MixedCASE, a
    // value name used as if it were a key, and a key outside Uninstall.
    for (const std::string& path :
         {uninstall + "\\{00000000-0000-0000-0000-000000000000}\\", uninstall + "\\QuarnelTest.Nested\\",
          uninstall + "\\QuarnelTest.Plain\\DisplayName\\", std::string("SOFTWARE\\QuarnelTest.Absent")}) {
        RegistryKey key;
        EXPECT_FALSE(key.OpenMachineKey(path)) << path;
        EXPECT_FALSE(key.IsOpen());
    }
}

// A key opened name by name from its parent is the key the whole path
// opens: the same values, whatever the case of the names; a name its parent
// does not have, an empty name, or a parent that is not open opens nothing.
TEST_P(RegistryUninstall, ASubkeyOpensFromItsParentAsItsPathOpensIt) {
    RegistryKey uninstall;
    ASSERT_TRUE(uninstall.OpenMachineKey(kUninstallPath));
    for (const ExpectedKey& expected : UninstallTable()) {
        SCOPED_TRACE(expected.path);
        RegistryKey key;
        // Without a backslash find gives npos, and substr then takes the whole path as the one
        // name.
        ASSERT_TRUE(key.OpenSubkey(uninstall, expected.path.substr(0, expected.path.find('\\'))));
        // For QuarnelTest.MixedCASE\Nested, from is 21 and next is npos; the resulting huge length
        // is cut off at the end of the string, which gives "Nested", and from = npos ends the
        // loop.
        for (std::size_t from = expected.path.find('\\'); from != std::string::npos;) {
            const std::size_t next = expected.path.find('\\', from + 1);
            RegistryKey child;
            ASSERT_TRUE(child.OpenSubkey(key, expected.path.substr(from + 1, next - from - 1)));
            // The parent stays open in key while child is opened from it; only then does child
            // take its place as the next parent.
            key = std::move(child);
            from = next;
        }
        for (const ExpectedValue& value : expected.values) {
            const std::string bytes = ExpectedBytes(value);
            std::vector<char> buffer(4096);
            std::uint32_t size = static_cast<std::uint32_t>(buffer.size());
            ASSERT_TRUE(key.QueryValue(value.name, buffer.data(), size)) << value.name;
            EXPECT_EQ(std::string(buffer.data(), size), bytes) << value.name;
        }
    }

    RegistryKey mixed;
    ASSERT_TRUE(mixed.OpenSubkey(uninstall, "quarneltest.MIXEDCASE"));
    char buffer[64];
    std::uint32_t size = sizeof buffer;
    ASSERT_TRUE(mixed.QueryValue("displayNAME", buffer, size));
    EXPECT_EQ(std::string(buffer, size), std::string("Mixed Case", 11));

    for (const std::string& name : {std::string("{00000000-0000-0000-0000-000000000000}"),
                                    std::string("QuarnelTest.Nested"), std::string()}) {
        RegistryKey key;
        EXPECT_FALSE(key.OpenSubkey(uninstall, name)) << name;
        EXPECT_FALSE(key.IsOpen());
    }
    // The closed parent is tried first on a fresh key and then on one that is already open, which
    // must not keep its earlier key after the failure.
    RegistryKey closed;
    RegistryKey key;
    EXPECT_FALSE(key.OpenSubkey(closed, "QuarnelTest.Dword"));
    ASSERT_TRUE(key.OpenSubkey(uninstall, "QuarnelTest.Dword"));
    EXPECT_FALSE(key.OpenSubkey(closed, "QuarnelTest.Dword")) << "a failed open leaves nothing open";
    EXPECT_FALSE(key.IsOpen());
}

TEST_P(RegistryUninstall, AMovedKeyStaysOpenAndCloseEndsIt) {
    RegistryKey first;
    ASSERT_TRUE(first.OpenMachineKey(std::string(kUninstallPath) + "\\QuarnelTest.Dword"));
    RegistryKey second(std::move(first));
    EXPECT_TRUE(second.IsOpen());
    char buffer[16];
    std::uint32_t size = sizeof buffer;
    EXPECT_TRUE(second.QueryValue("DisplayVersion", buffer, size));
    second.Close();
    EXPECT_FALSE(second.IsOpen());
    // The successful query changed size, so it is restored; the next failure then comes from the
    // closed key and not from too little room.
    size = sizeof buffer;
    EXPECT_FALSE(second.QueryValue("DisplayVersion", buffer, size));
}

// The case's name becomes part of the test name, so googletest needs it to be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Sources, RegistryUninstall, ::testing::ValuesIn(SourceCases()),
                         [](const ::testing::TestParamInfo<SourceCase>& info) { return info.param.name; });

} // namespace
