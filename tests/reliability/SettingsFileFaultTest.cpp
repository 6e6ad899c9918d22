// Hostile Install.INI files read through the package's settings reader and
// the platform's private-profile reader: a folder in its place, an empty
// file, binary garbage and a 10 MB file. Every read keeps to its limit and
// a file that is no settings file reads as one without keys.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "installer/package/PackageSettings.h"
#include "support/Fixtures.h"

namespace fs = std::filesystem;

namespace {

// Everything the discovery reads for application 0 and its first source.
struct Reading {
    std::string version, guid, shareFolder, sourceFolder;
    unsigned appCount = 0, sourceCount = 0;
    // Starts as None, a value neither test expects, so the DisplayName that ExpectNoKeys wants has
    // to come from the reader and not from this initializer.
    SearchMethod method = SearchMethod::None;
    std::vector<std::string> searchStrings;
    std::uint32_t supportVersion = 0;
};

// Index 0 is read even when appCount or sourceCount came back 0, so a file without keys also
// exercises the reads of sections that do not exist.
Reading ReadAll(CPackageSettings& settings) {
    Reading r;
    settings.ReadVersion(r.version);
    r.appCount = settings.ReadAppCount();
    r.method = settings.ReadSearchMethod();
    settings.ReadGuid(0, r.guid);
    settings.ReadSearchStrings(0, r.searchStrings);
    // The exclude list, like the results of the last three reads, is dropped: those calls are here
    // so that hostile input passes through them too.
    std::vector<std::string> excluded;
    settings.ReadExcludeStrings(0, excluded);
    r.supportVersion = settings.ReadSupportVersion(0);
    r.sourceCount = settings.ReadSourceCount(0);
    settings.ReadShareFolder(0, r.shareFolder);
    settings.ReadSourceFolder(0, 0, r.sourceFolder);
    settings.ReadSourceVersionRange(0, 0);
    settings.ReadUpdateInfo(0);
    settings.ReadManual(0);
    return r;
}

// The strings must stay strictly below their size constants, while the token list may reach its
// limit exactly.
void ExpectWithinLimits(const Reading& r) {
    EXPECT_LT(r.version.size(), CPackageSettings::kValueSize);
    EXPECT_LT(r.guid.size(), CPackageSettings::kGuidSize);
    EXPECT_LT(r.shareFolder.size(), CPackageSettings::kShareSize);
    EXPECT_LT(r.sourceFolder.size(), CPackageSettings::kValueSize);
    EXPECT_LE(r.searchStrings.size(), CPackageSettings::kMaxListTokens);
}

// A missing key does not always read as empty: the search method, share folder and source folder
// have defaults, and these are checked by value.
void ExpectNoKeys(const Reading& r) {
    EXPECT_EQ(r.version, "");
    EXPECT_EQ(r.appCount, 0u);
    EXPECT_EQ(r.method, SearchMethod::DisplayName);
    EXPECT_EQ(r.guid, "");
    EXPECT_TRUE(r.searchStrings.empty());
    EXPECT_EQ(r.sourceCount, 0u);
    EXPECT_EQ(r.shareFolder, "CSIDL_COMMON_DOCUMENTS");
    EXPECT_EQ(r.sourceFolder, "SRC");
}

// The standard fixes the output sequence of mt19937, so a seed gives the same bytes on every
// platform and a failing case can be repeated.
std::string Garbage(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random() & 0xFF);
    return bytes;
}

} // namespace

TEST(SettingsFileFaults, FilesThatAreNoSettingsFilesReadAsFilesWithoutKeys) {
    struct Case {
        const char* what;
        std::string bytes; // a folder when "<folder>"
    };
    // The UTF-16 case has 65537 bytes after its two-byte mark, an odd number, so the text ends in
    // half a code unit.
    const Case cases[] = {
        {"a folder", "<folder>"},
        {"an empty file", ""},
        {"binary garbage", Garbage(64 * 1024, 1)},
        {"binary garbage after a UTF-16 mark", "\xFF\xFE" + Garbage(64 * 1024 + 1, 2)},
        {"binary garbage after a UTF-8 mark", "\xEF\xBB\xBF" + Garbage(64 * 1024, 3)},
        {"NUL bytes", std::string(4096, '\0')},
        {"10 MB without a line break", std::string(10 * 1024 * 1024, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempFolder package;
        if (c.bytes == "<folder>")
            fs::create_directories(package / "Install.INI");
        else
            testsupport::WriteFile(package / "Install.INI", c.bytes);

        CPackageSettings settings;
        // The result of Locate is not checked here, unlike in the next test: whatever it returns,
        // the reads that follow must give the defaults.
        settings.Locate("", package.path(), "Install", ".INI");
        const Reading r = ReadAll(settings);

        ExpectWithinLimits(r);
        // Random bytes could spell a key by chance; these seeds do not.
        ExpectNoKeys(r);
    }
}

TEST(SettingsFileFaults, TenMegabyteFilesAreReadToTheirEndAndCutToTheLimits) {
    struct Case {
        const char* what;
        std::string before, after; // around the [Install] and [Install@0] sections
        std::string value;         // of Version, GUID and the search list
        std::string version, guid;
        std::size_t tokens;
    };
    // A line is 2 + 100 + 2 = 104 bytes, so the loop stops after 100825 whole lines (10485800
    // bytes). Ending on a line break matters, because [Install] must begin a line of its own.
    const std::string comments = [] {
        std::string lines;
        while (lines.size() < 10 * 1024 * 1024)
            lines += "; " + std::string(100, 'c') + "\r\n";
        return lines;
    }();
    const std::string tenMegabytes(10 * 1024 * 1024, 'v');
    // The first 1023 characters alone hold 170 whole tokens, far more than the 16 that the list
    // case expects.
    const std::string manyTokens = [] {
        std::string list;
        while (list.size() < 10 * 1024 * 1024)
            list += "token,";
        return list;
    }();
    const Case cases[] = {
        {"10 MB of comments before the keys", comments, "", "7.50", "7.50", "7.50", 1},
        {"10 MB of comments after the keys", "", comments, "7.50", "7.50", "7.50", 1},
        {"a 10 MB value", "", "", tenMegabytes, std::string(1023, 'v'), std::string(38, 'v'), 1},
        {"a 10 MB list", "", "", manyTokens, manyTokens.substr(0, 1023), manyTokens.substr(0, 38), 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempFolder package;
        // The same value stands under both language suffixes, so the expected token count holds
        // whichever of the two is read.
        testsupport::WriteFile(package / "Install.INI",
                               c.before + "[Install]\r\nAppCount=1\r\nVersion=" + c.value +
                                   "\r\n[Install@0]\r\nGUID=" + c.value + "\r\nSearchString_en=" + c.value +
                                   "\r\nSearchString_ja=" + c.value + "\r\n" + c.after);
        CPackageSettings settings;
        ASSERT_TRUE(settings.Locate("", package.path(), "Install", ".INI"));
        const Reading r = ReadAll(settings);

        ExpectWithinLimits(r);
        EXPECT_EQ(r.appCount, 1u);
        EXPECT_EQ(r.version, c.version);
        // GUID comes after the Version line, so in the 10 MB value cases a match also shows that
        // the reader got past an oversized line to a later section.
        EXPECT_EQ(r.guid, c.guid);
        EXPECT_EQ(r.searchStrings.size(), c.tokens);
    }
}
