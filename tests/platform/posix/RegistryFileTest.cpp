// The registry files of the POSIX side: what the reader makes of the details
// of each format, how the file is found and reloaded, and that no input can
// crash or stall it.
#include <gtest/gtest.h>

#include <random>

#include "platform/Registry.h"
#include "platform/Text.h"
#include "platform/posix/RegistryFile.h"
#include "support/Fixtures.h"

namespace {

using platform::FindMachineKey32;
using platform::ParseRegistryText;
using platform::RegistryTree;

const std::string kUninstall = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// The data of value `name` of the key at `path` (32-bit view), or "<no key>"
// / "<no value>".
std::string Read(const RegistryTree& tree, const std::string& path, const std::string& name) {
    std::size_t key = FindMachineKey32(tree, path);
    if (key == RegistryTree::npos)
        return "<no key>";
    const platform::RegistryValue* value = tree.Value(key, name);
    return value ? value->data : "<no value>";
}

std::string Z(const char* text) {
    return std::string(text) + '\0';
}

std::string Utf16Le(const std::u16string& text) {
    std::string bytes = "\xFF\xFE";
    for (char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

struct ValueCase {
    const char* what;
    std::string file;
    std::string path;
    std::string value;
    std::string expected;
};

TEST(RegistryFile, ReadsEachFormatsSyntax) {
    const std::string wineHeader = "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\Machine\n\n";
    const ValueCase cases[] = {
        {"Wine escapes",
         wineHeader + "[Software\\\\A] 1797429346\n#time=1d9\n"
                      "\"V\"=\"t\\tq\\\"b\\\\ \\x41\\x3042\\x30c6z \\101\\0e\"\n",
         "Software\\A", "V", std::string("t\tq\"b\\ A\xE3\x81\x82\xE3\x83\x86z A\0e\0", 20)},
        {"Wine letter escapes", wineHeader + "[Software\\\\A] 0\n\"V\"=\"\\a\\b\\e\\f\\n\\r\\t\\v\"\n",
         "Software\\A", "V", Z("\a\b\x1b\f\n\r\t\v")},
        {"Wine \\x takes at most four digits", wineHeader + "[Software\\\\A] 0\n\"V\"=\"\\x00411\"\n",
         "Software\\A", "V", Z("A1")},
        {"Wine escaped key name", wineHeader + "[Software\\\\Caf\\xe9\\\\B\\]x] 0\n\"V\"=\"v\"\n",
         "Software\\Caf\xC3\xA9\\B]x", "V", Z("v")},
        {"Wine typed text", wineHeader + "[Software\\\\A] 0\n\"E\"=str(2):\"%P%\\\\x\"\n", "Software\\A", "E",
         Z("%P%\\x")},
        {"regedit escapes only backslash and quote",
         "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\A]\r\n"
         "\"V\"=\"a\\\\b\\\"c\\nd\"\r\n",
         "SOFTWARE\\A", "V", Z("a\\b\"c\\nd")},
        {"regedit default value", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\A]\n@=\"dflt\"\n", "SOFTWARE\\A",
         "", Z("dflt")},
        {"dword", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\A]\n\"D\"=dword:0a0b0c0d\n", "SOFTWARE\\A", "D",
         "\x0d\x0c\x0b\x0a"},
        {"hex continued over lines",
         "REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\A]\r\n\"B\"=hex:01,02,\\\r\n"
         "  03,04,\\\r\n  05\r\n\"C\"=\"after\"\r\n",
         "SOFTWARE\\A", "B", "\x01\x02\x03\x04\x05"},
        {"the line after a continued value is read",
         "REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\A]\r\n"
         "\"B\"=hex:01,\\\r\n  02\r\n\"C\"=\"after\"\r\n",
         "SOFTWARE\\A", "C", Z("after")},
        {"REGEDIT4 hex(2) stays ANSI", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\A]\n\"X\"=hex(2):41,42,00\n",
         "SOFTWARE\\A", "X", Z("AB")},
        {"version 5 hex(2) is UTF-16", "", "SOFTWARE\\A", "X", Z("A\xE3\x81\x82")},
        {"empty hex", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\A]\n\"B\"=hex:\n", "SOFTWARE\\A", "B", ""},
        {"hex(0) keeps its bytes", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\A]\n\"N\"=hex(0):ff,00\n",
         "SOFTWARE\\A", "N", std::string("\xff\x00", 2)},
        {"later value of the same name wins, whatever its case",
         "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\A]\n\"V\"=\"1\"\n[HKEY_LOCAL_MACHINE\\software\\a]\n\"v\"="
         "\"2\"\n",
         "SOFTWARE\\A", "V", Z("2")},
        {"unknown lines are skipped",
         "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\A]\nrubbish\n\"V\"==\"x\"\n"
         "\"W\"=dword:xyz\n\"U\"=\"unterminated\n\"V\"=\"ok\"\n",
         "SOFTWARE\\A", "V", Z("ok")},
        {"a malformed dword is no value",
         "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\A]\n\"W\"=dword:123456789\n", "SOFTWARE\\A", "W",
         "<no value>"},
        {"a value to delete is no value", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\A]\n\"V\"=-\n",
         "SOFTWARE\\A", "V", "<no value>"},
        {"a key to delete is no key", "REGEDIT4\n[-HKEY_LOCAL_MACHINE\\SOFTWARE\\A]\n\"V\"=\"x\"\n",
         "SOFTWARE\\A", "V", "<no key>"},
        {"keys of other roots are dropped", "REGEDIT4\n[HKEY_CURRENT_USER\\SOFTWARE\\A]\n\"V\"=\"x\"\n",
         "SOFTWARE\\A", "V", "<no key>"},
        {"a user.reg holds no machine keys",
         "WINE REGISTRY Version 2\n;; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000\n\n"
         "[Software\\\\A] 0\n\"V\"=\"x\"\n",
         "Software\\A", "V", "<no key>"},
        {"a value before any key belongs nowhere",
         "REGEDIT4\n\"V\"=\"x\"\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\A]\n", "SOFTWARE\\A", "V", "<no value>"},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string file = c.file;
        if (file.empty()) // the one UTF-16 case
            file =
                Utf16Le(u"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\A]\r\n"
                        u"\"X\"=hex(2):41,00,42,30,00,00\r\n");
        RegistryTree tree;
        ASSERT_TRUE(ParseRegistryText(file, tree));
        EXPECT_EQ(Read(tree, c.path, c.value), c.expected);
    }
}

TEST(RegistryFile, TakesOnlyTheThreeFormats) {
    const std::string notRegistry[] = {"", "REGEDIT5\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\A]\n",
                                       "[Section]\nkey=value\n", "\xFF\xFE", "WINE REGISTRY Version 3\n"};
    for (const std::string& bytes : notRegistry) {
        RegistryTree tree;
        EXPECT_FALSE(ParseRegistryText(bytes, tree)) << bytes;
        EXPECT_EQ(tree.KeyCount(), 1u);
    }
}

// Windows enumerates subkeys sorted by name in capitals, as UTF-16 units,
// whatever order the file has them in; values keep the file's order.
TEST(RegistryFile, SubkeysEnumerateInWindowsOrder) {
    struct Case {
        const char* what;
        unsigned codePage;
        std::vector<std::string> fileOrder;
        std::vector<std::string> expected;
    };
    // エディタ, ソフト, 表示 in Shift-JIS and in UTF-8.
    const std::string e932 = "\x83\x47\x83\x66\x83\x42\x83\x5E", s932 = "\x83\x5C\x83\x74\x83\x67",
                      h932 = "\x95\x5C\x8E\xA6";
    const std::string e8 = u8"エディタ", s8 = u8"ソフト", h8 = u8"表示";
    const Case cases[] = {
        {"case does not count", 65001, {"b", "A", "c", "B2"}, {"A", "b", "B2", "c"}},
        {"capitals come before '_'", 65001, {"A_B", "AB", "a0"}, {"a0", "AB", "A_B"}},
        {"ASCII before kana before kanji", 65001, {h8, s8, "Z", e8}, {"Z", e8, s8, h8}},
        {"Shift-JIS names by their characters", 932, {h932, s932, "Z", e932}, {"Z", e932, s932, h932}},
        {"letters beyond ASCII fold too", 65001, {u8"\u00E9b", u8"\u00C9a"}, {u8"\u00C9a", u8"\u00E9b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string file = "REGEDIT4\n";
        for (const std::string& name : c.fileOrder)
            file += "[HKEY_LOCAL_MACHINE\\SOFTWARE\\U\\" + name + "]\n\"V2\"=\"2\"\n\"V1\"=\"1\"\n";
        RegistryTree tree;
        ASSERT_TRUE(ParseRegistryText(file, tree, c.codePage));
        const std::size_t u = FindMachineKey32(tree, "SOFTWARE\\U");
        ASSERT_NE(u, RegistryTree::npos);
        std::vector<std::string> names;
        for (std::size_t child : tree.Key(u).subkeys) {
            names.push_back(tree.Key(child).name);
            ASSERT_EQ(tree.Key(child).values.size(), 2u);
            EXPECT_EQ(tree.Key(child).values[0].name, "V2");
        }
        EXPECT_EQ(names, c.expected);
    }
}

TEST(RegistryFile, SoftwareMapsToWow6432NodeOnlyWhenTheFileHasIt) {
    const std::string both = "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor]\n\"V\"=\"64\"\n"
                             "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\Vendor]\n\"V\"=\"32\"\n"
                             "[HKEY_LOCAL_MACHINE\\SYSTEM\\Vendor]\n\"V\"=\"system\"\n";
    const std::string only64 = "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor]\n\"V\"=\"64\"\n";
    const std::string only32 =
        "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\Vendor]\n\"V\"=\"32\"\n";
    const ValueCase cases[] = {
        {"64-bit machine: the 32-bit view", both, "SOFTWARE\\Vendor", "V", Z("32")},
        {"letter case does not matter", both, "software\\vendor\\", "V", Z("32")},
        {"naming Wow6432Node reads it as written", both, "SOFTWARE\\Wow6432Node\\Vendor", "V", Z("32")},
        {"only SOFTWARE is redirected", both, "SYSTEM\\Vendor", "V", Z("system")},
        {"a file without Wow6432Node is the 32-bit view", only64, "SOFTWARE\\Vendor", "V", Z("64")},
        {"a 64-bit machine's key missing in the 32-bit view", only32, "SOFTWARE\\Other", "V", "<no key>"},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.what);
        RegistryTree tree;
        ASSERT_TRUE(ParseRegistryText(c.file, tree));
        EXPECT_EQ(Read(tree, c.path, c.value), c.expected);
    }
}

TEST(RegistryFile, PathsWithEmptyComponentsDoNotOpen) {
    RegistryTree tree;
    ASSERT_TRUE(ParseRegistryText("REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\A\\B]\n", tree));
    EXPECT_NE(FindMachineKey32(tree, "SOFTWARE\\A\\B\\"), RegistryTree::npos);
    for (const char* path : {"SOFTWARE\\A\\\\B", "\\SOFTWARE\\A", "SOFTWARE\\A\\B\\\\"})
        EXPECT_EQ(FindMachineKey32(tree, path), RegistryTree::npos) << path;
}

TEST(RegistryFile, JapaneseTextsInShiftJisKeepTheirTrailBytes) {
    // 表 is 0x95 0x5C in Shift-JIS: its second byte is the value of a backslash.
    const std::string sjisLocation = "C:\\\x83\x63\x81\x5B\x83\x8B\\\x95\x5C\x8E\xA6\\";
    const std::string sjisName = "\x89\xE6\x96\xCA\x83\x47\x83\x66\x83\x42\x83\x5E 3";
    const std::string path = kUninstall + "\\QuarnelTest.Japanese";
    for (const char* file : {"system-piece.reg", "uninstall-wow64.reg", "uninstall-regedit4.reg"}) {
        SCOPED_TRACE(file);
        auto bytes = testsupport::ReadFile(std::string(QUARNEL_TEST_DATA) + "/registry/" + file);
        ASSERT_TRUE(bytes);
        RegistryTree tree(932);
        ASSERT_TRUE(ParseRegistryText(*bytes, tree, 932));
        EXPECT_EQ(Read(tree, path, "DisplayName"), sjisName + '\0');
        EXPECT_EQ(Read(tree, path, "InstallLocation"), sjisLocation + '\0');
    }
    // Folding letters must not touch a trail byte: 0x83 0x61 and 0x83 0x41
    // are two different characters.
    RegistryTree tree(932);
    ASSERT_TRUE(
        ParseRegistryText("REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\\x83\x61]\n\"V\"=\"x\"\n", tree, 932));
    EXPECT_EQ(Read(tree, "SOFTWARE\\\x83\x61", "V"), Z("x"));
    EXPECT_EQ(Read(tree, "SOFTWARE\\\x83\x41", "V"), "<no key>");
}

class RegistryFileLoading : public ::testing::Test {
protected:
    testsupport::TempFolder folder;
    std::string file = folder / "machine.reg";
    testsupport::ScopedEnv registry{"QUARNEL_REGISTRY", file};

    static std::string ReadDisplayName() {
        platform::RegistryKey key;
        if (!key.OpenMachineKey(kUninstall + "\\App"))
            return "<no key>";
        char buffer[1024];
        std::uint32_t size = sizeof buffer;
        return key.QueryValue("DisplayName", buffer, size) ? std::string(buffer, size) : "<no value>";
    }
};

TEST_F(RegistryFileLoading, WithoutAUsableFileNoKeyOpens) {
    const std::string app =
        "REGEDIT4\n[HKEY_LOCAL_MACHINE\\" + kUninstall + "\\App]\n\"DisplayName\"=\"A\"\n";
    testsupport::WriteFile(file, app);
    ASSERT_EQ(ReadDisplayName(), Z("A"));
    {
        testsupport::ScopedEnv unset("QUARNEL_REGISTRY", std::nullopt);
        EXPECT_EQ(ReadDisplayName(), "<no key>");
    }
    {
        testsupport::ScopedEnv missing("QUARNEL_REGISTRY", folder / "missing.reg");
        EXPECT_EQ(ReadDisplayName(), "<no key>");
    }
    {
        testsupport::ScopedEnv isFolder("QUARNEL_REGISTRY", folder.path());
        EXPECT_EQ(ReadDisplayName(), "<no key>");
    }
    testsupport::WriteFile(file, "[Settings]\nDisplayName=A\n");
    EXPECT_EQ(ReadDisplayName(), "<no key>");
}

TEST_F(RegistryFileLoading, AChangedFileIsReadAgainWhileOpenKeysKeepTheirData) {
    testsupport::WriteFile(file, "REGEDIT4\n[HKEY_LOCAL_MACHINE\\" + kUninstall +
                                     "\\App]\n\"DisplayName\"=\"First\"\n");
    platform::RegistryKey before;
    ASSERT_TRUE(before.OpenMachineKey(kUninstall + "\\App"));
    testsupport::WriteFile(file, "REGEDIT4\n[HKEY_LOCAL_MACHINE\\" + kUninstall +
                                     "\\App]\n\"DisplayName\"=\"Second one\"\n");
    EXPECT_EQ(ReadDisplayName(), Z("Second one"));
    char buffer[64];
    std::uint32_t size = sizeof buffer;
    ASSERT_TRUE(before.QueryValue("DisplayName", buffer, size));
    EXPECT_EQ(std::string(buffer, size), Z("First"));
}

// Each key but the root is the subkey of exactly one key, and every key can be
// found again by its name.
void ExpectWellFormed(const RegistryTree& tree) {
    std::vector<int> parents(tree.KeyCount(), 0);
    for (std::size_t key = 0; key < tree.KeyCount(); ++key)
        for (std::size_t child : tree.Key(key).subkeys) {
            ASSERT_LT(child, tree.KeyCount());
            ++parents[child];
            ASSERT_EQ(tree.Subkey(key, tree.Key(child).name), child);
        }
    for (std::size_t key = 1; key < tree.KeyCount(); ++key)
        ASSERT_EQ(parents[key], 1) << tree.Key(key).name;
}

// Every cut of the real files, and random damage to them, must give a tree
// without crashing; a sanitizer build checks the memory accesses too.
TEST(RegistryFile, NoInputCrashesTheReader) {
    std::mt19937 random(20261216);
    for (const char* name : {"system-piece.reg", "uninstall-wow64.reg", "uninstall-regedit4.reg"}) {
        auto bytes = testsupport::ReadFile(std::string(QUARNEL_TEST_DATA) + "/registry/" + name);
        ASSERT_TRUE(bytes);
        for (std::size_t length = 0; length <= bytes->size(); length += 7) {
            RegistryTree tree;
            ParseRegistryText(bytes->substr(0, length), tree);
            ExpectWellFormed(tree);
        }
        for (int round = 0; round < 300; ++round) {
            std::string damaged = *bytes;
            for (int k = 0; k < 8; ++k) {
                std::size_t at = random() % damaged.size();
                const char pick[] = {'\\', '"', '[', ']', '\n', '\r',   ',',
                                     ':',  '(', ')', 'x', '\0', '\xFF', '\x81'};
                damaged[at] = (random() % 2) ? pick[random() % sizeof pick] : static_cast<char>(random());
            }
            RegistryTree tree;
            ParseRegistryText(damaged, tree, round % 2 ? 932 : 65001);
            ExpectWellFormed(tree);
        }
    }
}

} // namespace

namespace {

// Keys with few values are searched one by one, keys with many through an
// index: a later value of the same name (case not counting) replaces the
// earlier one in its place either way.
TEST(RegistryFile, ALaterValueReplacesTheEarlierOneInPlace) {
    for (int count : {3, 16, 17, 40}) {
        SCOPED_TRACE(count);
        std::string file = "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\A]\n";
        for (int i = 0; i < count; ++i)
            file += "\"Value" + std::to_string(i) + "\"=\"" + std::to_string(i) + "\"\n";
        file += "\"VALUE1\"=\"again\"\n";
        RegistryTree tree;
        ASSERT_TRUE(ParseRegistryText(file, tree));
        const std::size_t key = FindMachineKey32(tree, "SOFTWARE\\A");
        ASSERT_NE(key, RegistryTree::npos);
        ASSERT_EQ(tree.Key(key).values.size(), static_cast<std::size_t>(count));
        EXPECT_EQ(tree.Key(key).values[1].data, Z("again"));
        for (int i = 0; i < count; ++i) {
            const platform::RegistryValue* value = tree.Value(key, "value" + std::to_string(i));
            ASSERT_NE(value, nullptr) << i;
            EXPECT_EQ(value->data, Z(i == 1 ? "again" : std::to_string(i).c_str())) << i;
        }
        EXPECT_EQ(tree.Value(key, "Value" + std::to_string(count)), nullptr);
    }
}

} // namespace
