// The registry files of the POSIX side: what the reader makes of the details
// of each format, how the file is found and reloaded, and that no input can
// crash or stall it.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/Registry.h"
#include "platform/Text.h"
#include "platform/posix/RegistryFile.h"
#include "platform/posix/RegistryView.h"
#include "support/Fixtures.h"

namespace {

using platform::FindMachineKey32;
using platform::ParseRegistryText;
using platform::RegistryTree;

// The path starts with SOFTWARE, so a lookup with it lands under Wow6432Node in a file that has
// that key, and under the plain key in one that has not.
const std::string kUninstall = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// The data of value `name` of the key at `path` (32-bit view), or "<no key>"
// / "<no value>".
std::string Read(const RegistryTree& tree, const std::string& path, const std::string& name) {
    std::size_t key = FindMachineKey32(tree, path);
    if (key == RegistryTree::npos)
        return "<no key>";
    // A value with empty data comes back as an empty string, which differs from both markers; the
    // empty hex case depends on that.
    const std::optional<platform::RegistryValue> value = tree.Value(key, name);
    return value ? std::string(value->data) : "<no value>";
}

// Text data in the tree includes its terminating null, so expected texts need one as a counted
// byte: Z("AB") is three bytes long. The argument ends at its first null, so a text with a null
// inside has to be built with an explicit length instead.
std::string Z(const char* text) {
    return std::string(text) + '\0';
}

// Writes the byte order mark and then each unit with its low byte first: U+3042 becomes 42 30. No
// terminator is added.
std::string Utf16Le(const std::u16string& text) {
    std::string bytes = "\xFF\xFE";
    for (char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

// One lookup in one file. The path is relative to the machine root, and an empty value name asks
// for the key's default value, the one written as @. The expected text is either the raw data,
// with its null for texts, or one of the markers that Read returns.
struct ValueCase {
    const char* what;
    std::string file;
    std::string path;
    std::string value;
    std::string expected;
};

TEST(RegistryFile, ReadsEachFormatsSyntax) {
    // The second line counts although it looks like a comment: the user.reg case differs from
    // these files in the root named there, and its key must not be found.
    const std::string wineHeader = "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\Machine\n\n";
    // The first case decodes to 20 bytes: six for t, tab, q, quote, b and backslash, then a space,
    // A, two kana of three bytes each, z, a space, A, a null, e and the closing null. Its inner
    // null is why the length is given. In the four-digit case \x0041 is A and the next 1 stays a
    // plain character. A dword is kept low byte first, so 0a0b0c0d is stored as 0d 0c 0b 0a.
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
        // The cases are const, so the UTF-16 text is put into a copy.
        std::string file = c.file;
        if (file.empty()) // the one UTF-16 case
            file =
                Utf16Le(u"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\A]\r\n"
                        u"\"X\"=hex(2):41,00,42,30,00,00\r\n");
        RegistryTree tree;
        // Parsing succeeds for the cases with malformed lines too: a bad line costs only itself,
        // and only an unknown format or a failed read refuses the whole file.
        ASSERT_TRUE(ParseRegistryText(file, tree));
        EXPECT_EQ(Read(tree, c.path, c.value), c.expected);
    }
}

TEST(RegistryFile, TakesOnlyTheThreeFormats) {
    // The near misses differ from a real header only in the version digit, and the two bytes FF FE
    // are a byte order mark with no text after it.
    const std::string notRegistry[] = {"", "REGEDIT5\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\A]\n",
                                       "[Section]\nkey=value\n", "\xFF\xFE", "WINE REGISTRY Version 3\n"};
    for (const std::string& bytes : notRegistry) {
        RegistryTree tree;
        EXPECT_FALSE(ParseRegistryText(bytes, tree)) << bytes;
        // The one key left is the root, so a refused file adds nothing to the tree.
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
    // The second case shows why capitals are compared: B is 0x42, the underscore 0x5F and b 0x62,
    // so folding to small letters would put A_B before AB. In the kana cases the first units are
    // 30A8, 30BD and 8868, which gives the expected order in either encoding.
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
        // V2 is written before V1 so that values sorted by name would show up as a wrong order
        // below.
        for (const std::string& name : c.fileOrder)
            file += "[HKEY_LOCAL_MACHINE\\SOFTWARE\\U\\" + name + "]\n\"V2\"=\"2\"\n\"V1\"=\"1\"\n";
        RegistryTree tree;
        ASSERT_TRUE(ParseRegistryText(file, tree, c.codePage));
        const std::size_t u = FindMachineKey32(tree, "SOFTWARE\\U");
        // The index is used to fetch the key next, so a missing key has to end the test here.
        ASSERT_NE(u, RegistryTree::npos);
        std::vector<std::string> names;
        for (std::size_t child : tree.Key(u).subkeys) {
            names.emplace_back(tree.Key(child).name);
            // The size is checked with ASSERT because the next line indexes the list.
            ASSERT_EQ(tree.Key(child).values.size(), 2u);
            EXPECT_EQ(tree.Key(child).values[0].name, "V2");
        }
        EXPECT_EQ(names, c.expected);
    }
}

TEST(RegistryFile, SoftwareMapsToWow6432NodeOnlyWhenTheFileHasIt) {
    // The same key and value name appear in both views with different data, so the result tells
    // which view was read. SYSTEM has no such second view and must be read as written.
    const std::string both = "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor]\n\"V\"=\"64\"\n"
                             "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\Vendor]\n\"V\"=\"32\"\n"
                             "[HKEY_LOCAL_MACHINE\\SYSTEM\\Vendor]\n\"V\"=\"system\"\n";
    const std::string only64 = "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor]\n\"V\"=\"64\"\n";
    const std::string only32 =
        "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\Vendor]\n\"V\"=\"32\"\n";
    // The second case also ends its path with a backslash, which is accepted. The third shows that
    // a path that already names Wow6432Node is not redirected a second time.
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
    // A key line with no values under it is enough to create the key and the keys above it.
    ASSERT_TRUE(ParseRegistryText("REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\A\\B]\n", tree));
    EXPECT_NE(FindMachineKey32(tree, "SOFTWARE\\A\\B\\"), RegistryTree::npos);
    // The empty component is in the middle, at the front, and at the end, where two backslashes
    // follow B; a single one at the end is allowed, as the check above shows.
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
    // The trail bytes 0x61 and 0x41 are the ASCII codes of a and A. Folding byte by byte would
    // make the two names equal, and the second lookup would then find the first key.
    ASSERT_TRUE(
        ParseRegistryText("REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\\x83\x61]\n\"V\"=\"x\"\n", tree, 932));
    EXPECT_EQ(Read(tree, "SOFTWARE\\\x83\x61", "V"), Z("x"));
    EXPECT_EQ(Read(tree, "SOFTWARE\\\x83\x41", "V"), "<no key>");
}

// Points QUARNEL_REGISTRY at a file in a fresh folder. Members are built in the order they are
// declared, and each one uses the one before it, so they must not be reordered. The file itself
// does not exist until a test writes it.
class RegistryFileLoading : public ::testing::Test {
protected:
    testsupport::TempFolder folder;
    std::string file = folder / "machine.reg";
    testsupport::ScopedEnv registry{"QUARNEL_REGISTRY", file};

    // Opens a new key at each call, so the answer reflects the variable and the file as they are
    // at that moment.
    static std::string ReadDisplayName() {
        platform::RegistryKey key;
        if (!key.OpenMachineKey(kUninstall + "\\App"))
            return "<no key>";
        char buffer[1024];
        // Goes in as the room in the buffer and comes back as the number of bytes stored,
        // terminating null included. The condition of the return is evaluated first, so the string
        // is built with the updated size.
        std::uint32_t size = sizeof buffer;
        return key.QueryValue("DisplayName", buffer, size) ? std::string(buffer, size) : "<no value>";
    }
};

TEST_F(RegistryFileLoading, WithoutAUsableFileNoKeyOpens) {
    const std::string app =
        "REGEDIT4\n[HKEY_LOCAL_MACHINE\\" + kUninstall + "\\App]\n\"DisplayName\"=\"A\"\n";
    // A first successful read proves that the path and the file work, so each later failure is due
    // to the one thing changed.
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
        // A folder can be opened for reading on POSIX, but reading from it fails, so this is a
        // different failure from the missing file.
        testsupport::ScopedEnv isFolder("QUARNEL_REGISTRY", folder.path());
        EXPECT_EQ(ReadDisplayName(), "<no key>");
    }
    // This replaces a file that was read successfully before. The values from that earlier read
    // must not be served for it.
    testsupport::WriteFile(file, "[Settings]\nDisplayName=A\n");
    EXPECT_EQ(ReadDisplayName(), "<no key>");
}

TEST_F(RegistryFileLoading, AChangedFileIsReadAgainWhileOpenKeysKeepTheirData) {
    testsupport::WriteFile(file, "REGEDIT4\n[HKEY_LOCAL_MACHINE\\" + kUninstall +
                                     "\\App]\n\"DisplayName\"=\"First\"\n");
    platform::RegistryKey before;
    ASSERT_TRUE(before.OpenMachineKey(kUninstall + "\\App"));
    // The new text is longer than the old one, so the file's size changes even when both writes
    // get the same modification time.
    testsupport::WriteFile(file, "REGEDIT4\n[HKEY_LOCAL_MACHINE\\" + kUninstall +
                                     "\\App]\n\"DisplayName\"=\"Second one\"\n");
    // This read has to come before the query on the older key: it makes the new contents load, and
    // only then does the query show that the open key kept its data.
    EXPECT_EQ(ReadDisplayName(), Z("Second one"));
    char buffer[64];
    std::uint32_t size = sizeof buffer;
    ASSERT_TRUE(before.QueryValue("DisplayName", buffer, size));
    EXPECT_EQ(std::string(buffer, size), Z("First"));
}

#if defined(__SANITIZE_ADDRESS__)
// GCC defines the tested macro when it builds with the address sanitizer; the memory test below
// skips itself in that case.
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// The most memory a child that opens the Uninstall key and lists it takes
// beyond what it starts with, in bytes.
long PeakOfListingUninstall() {
    auto childPeak = [](bool list) -> long {
        const pid_t child = fork();
        if (child == 0) {
            if (list) {
                platform::RegistryKey key;
                std::string name;
                std::uint32_t count = 0;
                // The open is expected to fail for a file that is no registry file; the child then
                // still exits normally and its peak shows what the refusal cost.
                if (key.OpenMachineKey(kUninstall))
                    while (key.EnumerateSubkey(count, name, 256) == platform::RegistryKey::EnumResult::Ok)
                        ++count;
            }
            // _exit skips the exit handlers and does not flush the stdio buffers copied from the
            // parent, which would otherwise print pending test output twice.
            _exit(0);
        }
        int status = 0;
        struct rusage usage {};
        // wait4 reports the usage of this one child, where getrusage would mix all children waited
        // for so far.
        if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status))
            return -1;
        // Linux gives ru_maxrss in kilobytes.
        return usage.ru_maxrss * 1024L;
    };
    // A forked child starts with the parent's memory, which includes the large export text, so the
    // idle child measures the amount to subtract.
    const long before = childPeak(false);
    const long peak = childPeak(true);
    return before < 0 || peak < 0 ? -1 : peak - before;
}

// The file is read in pieces and its names and values are stored compactly:
// a regedit export costs little more than its own size, and a file that is
// no registry file is refused after its first piece.
TEST_F(RegistryFileLoading, HoldsLittleMoreThanTheFileItself) {
    if (kSanitized)
        GTEST_SKIP() << "a sanitizer's allocator changes what memory is taken";
    std::string export_ = "REGEDIT4\r\n\r\n";
    // The fixed seed makes a build produce the same export at every run.
    std::mt19937 random(20261217);
    for (int k = 0; export_.size() < 24 * 1024 * 1024; ++k) {
        // The formatted text takes 38 characters, two braces, four dashes and 32 hex digits, plus
        // the null, so 40 bytes are enough.
        char guid[40];
        std::snprintf(guid, sizeof guid, "{%08X-%04X-%04X-%04X-%08X%04X}", static_cast<unsigned>(random()),
                      static_cast<unsigned>(random() & 0xFFFF), static_cast<unsigned>(random() & 0xFFFF),
                      static_cast<unsigned>(random() & 0xFFFF), static_cast<unsigned>(random()),
                      static_cast<unsigned>(random() & 0xFFFF));
        const std::string n = std::to_string(k);
        export_ += "[HKEY_LOCAL_MACHINE\\" + kUninstall + "\\" + guid + "]\r\n" +
                   "\"DisplayName\"=\"Fabrikam Runtime " + n + " (x86) 12.4." + n + "\"\r\n" +
                   "\"DisplayVersion\"=\"12.4." + n + "\"\r\n" +
                   "\"InstallLocation\"=\"C:\\\\Program Files (x86)\\\\Fabrikam\\\\Runtime " + n +
                   "\\\\\"\r\n" + "\"Publisher\"=\"Fabrikam\"\r\n" + "\"UninstallString\"=\"MsiExec.exe /X" +
                   guid + "\"\r\n" + "\"InstallDate\"=\"20240317\"\r\n" +
                   "\"EstimatedSize\"=dword:0001e240\r\n" + "\"NoModify\"=dword:00000001\r\n\r\n";
    }
    struct Case {
        const char* what;
        std::string bytes;
        // For the 24 MiB export a limit of 1.3 allows about 31 MiB. The zeros have the same size,
        // and their limit of 0.2, about 4.8 MiB, would be broken by a reader that loaded the whole
        // file before refusing it.
        double most; // of the file's size
    } cases[] = {
        {"a regedit export", export_, 1.3},
        {"zeros", std::string(export_.size(), '\0'), 0.2},
    };
    for (const Case& c : cases) {
        testsupport::WriteFile(file, c.bytes);
        const long peak = PeakOfListingUninstall();
        ASSERT_GE(peak, 0) << c.what;
        const double ratio = static_cast<double>(peak) / static_cast<double>(c.bytes.size());
        std::printf("%s of %zu bytes: %ld bytes more at the peak (%.2f times the file)\n", c.what,
                    c.bytes.size(), peak, ratio);
        EXPECT_LE(ratio, c.most) << c.what;
    }
}

// Each key but the root is the subkey of exactly one key, and every key can be
// found again by its name.
void ExpectWellFormed(const RegistryTree& tree) {
    std::vector<int> parents(tree.KeyCount(), 0);
    for (std::size_t key = 0; key < tree.KeyCount(); ++key)
        for (std::size_t child : tree.Key(key).subkeys) {
            // Has to come before the count, which uses the child as an index.
            ASSERT_LT(child, tree.KeyCount());
            ++parents[child];
            // Looking the child up by name must give back the same index, so two subkeys of one
            // key with equal names would fail here.
            ASSERT_EQ(tree.Subkey(key, tree.Key(child).name), child);
        }
    // Starts at 1 because index 0 is the root, which has no parent.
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
        // Seven is odd, so the cuts fall on both even and odd lengths and also split the two-byte
        // units of a UTF-16 file.
        for (std::size_t length = 0; length <= bytes->size(); length += 7) {
            RegistryTree tree;
            // The result is ignored because a short cut may rightly be refused; the tree must be
            // well formed either way.
            ParseRegistryText(bytes->substr(0, length), tree);
            ExpectWellFormed(tree);
        }
        for (int round = 0; round < 300; ++round) {
            std::string damaged = *bytes;
            for (int k = 0; k < 8; ++k) {
                std::size_t at = random() % damaged.size();
                // Half of the changes on average take one of these characters, which mean
                // something to the parser or to an encoding, since purely random bytes would
                // seldom hit them. The array has no terminator, so its size is the number of
                // choices.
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
        // Differs from Value1 only in case, so it must take over index 1 and leave the number of
        // values unchanged.
        file += "\"VALUE1\"=\"again\"\n";
        RegistryTree tree;
        ASSERT_TRUE(ParseRegistryText(file, tree));
        const std::size_t key = FindMachineKey32(tree, "SOFTWARE\\A");
        ASSERT_NE(key, RegistryTree::npos);
        ASSERT_EQ(tree.Key(key).values.size(), static_cast<std::size_t>(count));
        EXPECT_EQ(tree.Key(key).values[1].data, Z("again"));
        // The lookups use small letters, so they also check that case does not count on whichever
        // search path the key uses.
        for (int i = 0; i < count; ++i) {
            const std::optional<platform::RegistryValue> value = tree.Value(key, "value" + std::to_string(i));
            ASSERT_TRUE(value) << i;
            EXPECT_EQ(value->data, Z(i == 1 ? "again" : std::to_string(i).c_str())) << i;
        }
        EXPECT_FALSE(tree.Value(key, "Value" + std::to_string(count)));
    }
}

} // namespace

namespace {

// Every key below `key` with its values, one per line, in the tree's order.
std::string Dump(const RegistryTree& tree, std::size_t key = RegistryTree::root,
                 const std::string& path = "") {
    std::string out = path + "\n";
    for (const platform::RegistryValue value : tree.Key(key).values)
        out += "  " + std::string(value.name) + " " + std::to_string(value.type) + " " +
               std::string(value.data) + "\n";
    for (std::size_t sub : tree.Key(key).subkeys)
        out += Dump(tree, sub, path + "\\" + std::string(tree.Key(sub).name));
    return out;
}

// A file given in pieces of a few bytes (as a pipe or a slow disk may give
// it), failing after `failAt` bytes when that is set.
class Pieces : public platform::RegistrySource {
public:
    Pieces(std::string bytes, std::size_t largest, std::size_t failAt = std::string::npos)
        : bytes(std::move(bytes)), largest(largest), failAt(failAt) {}
    std::ptrdiff_t Read(char* to, std::size_t count) override {
        // Checked only at the start of a read, so a piece may run past failAt and the next read
        // then fails. Any limit up to the file's size makes the source fail before it can report
        // its end; the default is never reached.
        if (at >= failAt)
            return -1;
        // Takes the least of what was asked for, a random length from 1 to largest, and what is
        // left. With largest 3 a piece has one to three bytes, and zero comes back only at the end
        // or when nothing was asked for. Largest must not be 0, as it is a divisor.
        const std::size_t n =
            std::min({count, 1 + static_cast<std::size_t>(random() % largest), bytes.size() - at});
        std::copy_n(bytes.data() + at, n, to);
        at += n;
        return static_cast<std::ptrdiff_t>(n);
    }
    // The random sequence is not restarted, so a second pass over the bytes is cut at other places
    // than the first.
    bool Rewind() override {
        at = 0;
        return true;
    }

private:
    std::string bytes;
    std::size_t largest;
    std::size_t failAt;
    std::size_t at = 0;
    std::mt19937 random{17};
};

// The reader takes a file in pieces and checks a REGEDIT4 file for UTF-8
// piece by piece: where the pieces end must not change what it reads.
TEST(RegistryFile, ReadsTheSameWhereverThePiecesEnd) {
    for (const char* name : {"system-piece.reg", "uninstall-wow64.reg", "uninstall-regedit4.reg",
                             "uninstall-reg32.reg", "japanese-regedit4.reg", "japanese-regedit5.reg"}) {
        auto bytes = testsupport::ReadFile(std::string(QUARNEL_TEST_DATA) + "/registry/" + name);
        ASSERT_TRUE(bytes);
        for (unsigned codePage : {65001u, 932u}) {
            RegistryTree whole;
            ASSERT_TRUE(ParseRegistryText(*bytes, whole, codePage));
            // With 1 the source stops after every byte, so each character and each line end of
            // more than one byte is split.
            for (std::size_t largest : {1, 3, 64, 5000}) {
                SCOPED_TRACE(std::string(name) + " " + std::to_string(codePage) + " " +
                             std::to_string(largest));
                Pieces source(*bytes, largest);
                RegistryTree pieces;
                ASSERT_TRUE(platform::ParseRegistry(source, pieces, codePage));
                EXPECT_EQ(Dump(pieces), Dump(whole));
            }
        }
    }

    // Characters of two, three and four bytes across the ends of pieces,
    // and a file whose only Shift-JIS byte comes long after its first piece.
    const std::string head = "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\A]\n";
    const std::string utf8 = "\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x80x\xC3\xA9"; // éあ😀xé
    for (std::size_t largest : {1, 2, 3, 5}) {
        Pieces source(head + "\"V\"=\"" + utf8 + "\"\n", largest);
        RegistryTree tree;
        ASSERT_TRUE(platform::ParseRegistry(source, tree));
        EXPECT_EQ(Read(tree, "SOFTWARE\\A", "V"), utf8 + '\0') << largest;
    }
    const std::string e = "\xC3\xA9"; // é in UTF-8, ﾃｩ in Shift-JIS
    // The bytes of V are valid in both encodings, but 0x95 a mebibyte later is not valid UTF-8.
    // That makes the whole file Shift-JIS, including the earlier line, so the encoding cannot be
    // settled from the first piece.
    std::string late = head + "\"V\"=\"" + e + "\"\n" + std::string(1 << 20, '\n') + "\"S\"=\"\x95\x5C\"\n";
    RegistryTree tree;
    ASSERT_TRUE(ParseRegistryText(late, tree));
    EXPECT_EQ(Read(tree, "SOFTWARE\\A", "S"), Z("\xE8\xA1\xA8"));             // 表
    EXPECT_EQ(Read(tree, "SOFTWARE\\A", "V"), Z("\xEF\xBE\x83\xEF\xBD\xA9")); // ﾃｩ
}

// A file that cannot be read to its end gives no tree, not part of one.
TEST(RegistryFile, AReadErrorPartWayGivesNoTree) {
    std::string file = "REGEDIT4\n";
    for (int i = 0; i < 20000; ++i)
        file += "[HKEY_LOCAL_MACHINE\\SOFTWARE\\K" + std::to_string(i) + "]\n\"V\"=\"" + std::to_string(i) +
                "\"\n";
    // The limits fail the first read, fall inside the eight-character header, among the first
    // keys, half way, and one byte before the end.
    for (std::size_t failAt :
         {std::size_t{0}, std::size_t{5}, std::size_t{300}, file.size() / 2, file.size() - 1}) {
        SCOPED_TRACE(failAt);
        Pieces source(file, 100000, failAt);
        RegistryTree tree;
        EXPECT_FALSE(platform::ParseRegistry(source, tree));
        // Only the root is left, even when thousands of keys had been delivered before the
        // failure.
        EXPECT_EQ(tree.KeyCount(), 1u);
    }
}

} // namespace
