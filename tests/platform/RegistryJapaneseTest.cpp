// Japanese names in registry files, as a Japanese Windows exports them: the
// same entries in a REGEDIT4 file of Shift-JIS bytes and in a version 5.00
// file in UTF-16LE. In Shift-JIS, 表, ソ and 能 end in the byte 0x5C, the
// value of a backslash; no such byte may split a key path or escape a quote.
// On POSIX the files are read in the locale's code page (ctest runs these
// cases in a Shift-JIS and in a UTF-8 locale); on Windows they are imported
// with `reg import` and read back from the registry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "RegistryTestTable.h"
#include "platform/Registry.h"
#include "platform/Text.h"

namespace {

using platform::RegistryKey;
using namespace registrytest;

std::vector<std::string> TableKeys() {
    std::vector<std::string> keys;
    for (const JapaneseEntry& entry : JapaneseTable())
        keys.push_back(entry.key);
    return keys;
}

std::string Query(const RegistryKey& key, const std::string& name) {
    char buffer[1024];
    std::uint32_t size = sizeof buffer;
    if (!key.QueryValue(name, buffer, size))
        return "<no value>";
    return std::string(buffer, size);
}

class RegistryJapanese : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        // The locale runs name the code page they must give, so that a
        // missing locale cannot pass as a UTF-8 run.
        if (const char* expected = std::getenv("QUARNEL_TEST_CODE_PAGE")) {
            ASSERT_EQ(platform::ActiveCodePage(), std::strtoul(expected, nullptr, 10));
        }
        // A Windows code page without Japanese (1252) turns the names into
        // '?'; there the cases run in the Japanese locale run of ctest.
        const unsigned codePage = platform::ActiveCodePage();
        if (codePage != 932 && codePage != 65001)
            GTEST_SKIP() << "code page " << codePage << " holds no Japanese";
        std::string why;
        ASSERT_TRUE(source.Ready(why)) << why;
    }
    RegistryFileSource source{GetParam(), TableKeys()};
};

TEST_P(RegistryJapanese, EveryEntryIsListedInWindowsOrder) {
    std::vector<std::string> expected;
    for (const JapaneseEntry& entry : JapaneseTable())
        expected.push_back(ToActiveEncoding(entry.key));
    RegistryKey uninstall;
    ASSERT_TRUE(uninstall.OpenMachineKey(kUninstallPath));
    std::vector<std::string> seen;
    for (std::uint32_t index = 0;; ++index) {
        std::string name;
        const RegistryKey::EnumResult result = uninstall.EnumerateSubkey(index, name);
        if (result == RegistryKey::EnumResult::NoMoreItems)
            break;
        ASSERT_EQ(result, RegistryKey::EnumResult::Ok) << index;
        if (std::find(expected.begin(), expected.end(), name) != expected.end())
            seen.push_back(name);
    }
    EXPECT_EQ(seen, expected);
}

TEST_P(RegistryJapanese, NamesAndFoldersKeepEveryCharacter) {
    for (const JapaneseEntry& entry : JapaneseTable()) {
        SCOPED_TRACE(entry.key);
        RegistryKey key;
        // As the Uninstall search opens a subkey: its path with a trailing backslash.
        ASSERT_TRUE(
            key.OpenMachineKey(std::string(kUninstallPath) + "\\" + ToActiveEncoding(entry.key) + "\\"));
        EXPECT_EQ(Query(key, "DisplayName"), ToActiveEncoding(entry.displayName) + '\0');
        EXPECT_EQ(Query(key, "InstallLocation"), ToActiveEncoding(entry.installLocation) + '\0');
        EXPECT_EQ(Query(key, "DisplayVersion"), std::string("1.0", 4));
    }
}

INSTANTIATE_TEST_SUITE_P(Files, RegistryJapanese,
                         ::testing::Values("japanese-regedit4.reg", "japanese-regedit5.reg"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).find("regedit4") != std::string::npos
                                        ? "Regedit4"
                                        : "Regedit5";
                         });

} // namespace
