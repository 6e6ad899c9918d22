// Splitting and composing paths, and the trailing separator, walked in the
// active code page.
#include "platform/Paths.h"

#include "platform/Text.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::ScopedCodePage;

const std::string kSep(1, platform::Separator());

TEST(Paths, SplitsIntoFolderNameAndExtension) {
    struct Case {
        unsigned codePage;
        std::string path;
        std::string dir, name, ext;
    };
    const Case cases[] = {
        {932, "pkg\\Protocol/Drv.old", "pkg\\Protocol/", "Drv", ".old"},
        {932, "pkg/Drv.old/", "pkg/Drv.old/", "", ""},
        {932, "pkg\\Manual", "pkg\\", "Manual", ""},
        {932, "pkg\\archive.tar.gz", "pkg\\", "archive.tar", ".gz"},
        {932, "pkg.d\\name", "pkg.d\\", "name", ""},
        {932, "\\.profile", "\\", "", ".profile"},
        {932, "PlcInfo.xml", "", "PlcInfo", ".xml"},
        {932, "", "", "", ""},
        {932, "\x95\x5C.txt", "", "\x95\x5C", ".txt"}, // trail byte 0x5C is no separator
        {932, "a\\\x95\x5C\\b.c", "a\\\x95\x5C\\", "b", ".c"},
        {65001, "\x95\x5C.txt", "\x95\x5C", "", ".txt"}, // in UTF-8 the 0x5C stands alone
    };
    for (const auto& c : cases) {
        ScopedCodePage cp(c.codePage);
        SCOPED_TRACE(testing::Message() << "code page " << c.codePage << ": " << c.path);
        platform::PathParts parts;
        ASSERT_TRUE(platform::SplitPath(c.path, parts));
        EXPECT_EQ(parts.drive, "");
        EXPECT_EQ(parts.dir, c.dir);
        EXPECT_EQ(parts.name, c.name);
        EXPECT_EQ(parts.ext, c.ext);
    }
}

// Only Windows has drive letters; elsewhere "C:" is part of the folder.
TEST(Paths, DriveLetterOnlyWhereTheSeparatorIsABackslash) {
    platform::PathParts parts;
    ASSERT_TRUE(platform::SplitPath("C:\\Pkg\\Drv.old", parts));
    if (platform::Separator() == '\\') {
        EXPECT_EQ(parts.drive, "C:");
        EXPECT_EQ(parts.dir, "\\Pkg\\");
    } else {
        EXPECT_EQ(parts.drive, "");
        EXPECT_EQ(parts.dir, "C:\\Pkg\\");
    }
    EXPECT_EQ(parts.name, "Drv");
    EXPECT_EQ(parts.ext, ".old");
}

TEST(Paths, SplitFailsWhenAPartDoesNotFitItsBuffer) {
    struct Case {
        std::string path;
        std::size_t dirSize, nameSize, extSize;
        bool fits;
    };
    const std::string longName(256, 'n');
    const std::size_t limit = platform::MaxPathLength();
    const std::size_t part = platform::SplitPartSize();
    const Case cases[] = {
        {"dir/name.ext", 5, 5, 5, true},
        {"dir/name.ext", 4, 5, 5, false},
        {"dir/name.ext", 5, 4, 5, false},
        {"dir/name.ext", 5, 5, 4, false},
        {"d/" + longName, 257, 257, 257, true}, // 256 characters and the terminator
        {"d/" + longName + "n", 257, 257, 257, false},
        // The system's limit (260 on Windows), and one past it.
        {std::string(limit - 60, 'd') + "/" + std::string(59, 'n'), part, part, part, true},
        {std::string(limit - 60, 'd') + "/" + std::string(60, 'n'), part, part, part, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.path.size() << " characters: " << c.path.substr(0, 20));
        platform::PathParts parts;
        parts.name = "stale";
        EXPECT_EQ(platform::SplitPath(c.path, parts, 4, c.dirSize, c.nameSize, c.extSize), c.fits);
        if (!c.fits) {
            EXPECT_EQ(parts.dir, "");
            EXPECT_EQ(parts.name, "");
            EXPECT_EQ(parts.ext, "");
        }
    }
}

TEST(Paths, ComposesAddingSeparatorAndDot) {
    struct Case {
        unsigned codePage;
        std::string dir, name, ext;
        std::string path;
    };
    const Case cases[] = {
        {932, "pkg", "ABC", ".PAK", "pkg" + kSep + "ABC.PAK"},
        {932, "pkg\\ABC\\", "ABC", "PAK", "pkg\\ABC\\ABC.PAK"},
        {932, "pkg/Drv.old/", "Drv", ".PAK", "pkg/Drv.old/Drv.PAK"},
        {932, "", "Install", ".INI", "Install.INI"},
        {932, "dir", "", "", "dir" + kSep},
        {932, "\x95\x5C", "n", "",
         "\x95\x5C" + kSep + "n"}, // the folder ends in a character, not a separator
        {65001, "\x95\x5C", "n", "", "\x95\x5Cn"},
    };
    for (const auto& c : cases) {
        ScopedCodePage cp(c.codePage);
        SCOPED_TRACE(testing::Message() << "code page " << c.codePage << ": " << c.path);
        std::string path = "stale";
        EXPECT_TRUE(platform::MakePath(path, "", c.dir, c.name, c.ext));
        EXPECT_EQ(path, c.path);
    }
}

TEST(Paths, ComposeFailsWhenTheResultDoesNotFit) {
    // The system's limit: 260 on Windows, PATH_MAX less the terminator on POSIX.
    const std::size_t limit = platform::MaxPathLength();
    EXPECT_EQ(limit, platform::Separator() == '\\' ? platform::kMaxPath : std::size_t{4095});
    const std::string dir(limit - 10, 'd');
    std::string path = "stale";
    EXPECT_TRUE(platform::MakePath(path, "", dir, "name", ".ext")); // limit - 10 + 1 + 4 + 4
    EXPECT_EQ(path.size(), limit - 1);
    EXPECT_TRUE(platform::MakePath(path, "", dir, "name5", ".ext")); // the limit
    EXPECT_FALSE(platform::MakePath(path, "", dir, "name56", ".ext"));
    EXPECT_EQ(path, "");
    EXPECT_FALSE(platform::MakePath(path, "", "d", "name", ".ext", 10)); // 10 characters, buffer of 10
    EXPECT_TRUE(platform::MakePath(path, "", "d", "name", ".ext", 11));
}

TEST(Paths, AddsTrailingSeparatorUnlessLastCharacterIsOne) {
    struct Case {
        unsigned codePage;
        std::string path;
        std::string expected;
    };
    const Case cases[] = {
        {932, "C:\\\x95\x5C", "C:\\\x95\x5C" + kSep}, // double-byte character ending in 0x5C
        {932, "C:\\Pkg\\", "C:\\Pkg\\"},
        {932, "C:\\Pkg/", "C:\\Pkg/"},
        {932, "C:\\Pkg", "C:\\Pkg" + kSep},
        {932, "", kSep},
        {932, "\x95\x5C\\", "\x95\x5C\\"},
        {65001, "C:\\\x95\x5C", "C:\\\x95\x5C"}, // in UTF-8 the 0x5C is a backslash
        {65001, "/srv/pkg", "/srv/pkg" + kSep},
        {65001, "", kSep},
    };
    for (const auto& c : cases) {
        ScopedCodePage cp(c.codePage);
        SCOPED_TRACE(testing::Message() << "code page " << c.codePage << ": " << c.path);
        std::string path = c.path;
        platform::AddTrailingSeparator(path);
        EXPECT_EQ(path, c.expected);
    }
}

TEST(Paths, PackageFolderNamesTakeTheNativeSeparator) {
    struct Case {
        unsigned codePage;
        std::string name;
        std::string posix; // Windows keeps every name as it is
    };
    const Case cases[] = {
        {65001, "SRC\\V2\\Protocol", "SRC/V2/Protocol"},
        {65001, "SRC/V2", "SRC/V2"},
        {65001, "\\", "/"},
        {932, "SRC\\\x83\x5C\\x", "SRC/\x83\x5C/x"}, // the trail byte of a double-byte character stays
        {65001, "SRC\\\x83\x5C", "SRC/\x83/"},       // in UTF-8 the 0x5C is a backslash
        {932, "", ""},
    };
    for (const auto& c : cases) {
        ScopedCodePage cp(c.codePage);
        SCOPED_TRACE(testing::Message() << "code page " << c.codePage << ": " << c.name);
        std::string name = c.name;
        platform::ToNativeSeparators(name);
#ifdef _WIN32
        EXPECT_EQ(name, c.name);
#else
        EXPECT_EQ(name, c.posix);
#endif
    }
}

TEST(Paths, SplitsIntoNamesAtSeparatorsThatAreCharactersOfTheirOwn) {
    using Names = std::vector<std::string>;
    struct Case {
        unsigned codePage; // of the call; the active code page is the other one
        const char* separators;
        std::string path;
        Names names;
    };
    const Case cases[] = {
        {65001, "\\/", "a\\b/c", {"a", "b", "c"}},
        {65001, "/", "a\\b/c", {"a\\b", "c"}},
        {65001, "\\", "", {""}},
        {65001, "\\", "\\a\\\\b\\", {"", "a", "", "b", ""}},
        // "表" is 0x95 0x5C in Shift-JIS: under 932 its trail byte is no separator.
        {932, "\\", "\x95\x5C\\x", {"\x95\x5C", "x"}},
        {932, "\\", "a\\\x95\x5C\\", {"a", "\x95\x5C", ""}},
        {65001, "\\", "\x95\x5C\\x", {"\x95", "", "x"}},
        // A lead byte at the very end is a byte of its own.
        {932, "\\", "a\\\x95", {"a", "\x95"}},
        // UTF-8: no byte of a longer character is a separator ("表" is E8 A1 A8).
        {65001, "\\/", "\xE8\xA1\xA8/x", {"\xE8\xA1\xA8", "x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " in " + std::to_string(c.codePage));
        EXPECT_EQ(platform::SplitPathNames(c.path, c.separators, c.codePage), c.names);
        // The code page given wins over the active one; 0 takes the active one.
        ScopedCodePage other(c.codePage == 932 ? 65001 : 932);
        EXPECT_EQ(platform::SplitPathNames(c.path, c.separators, c.codePage), c.names);
        ScopedCodePage same(c.codePage);
        EXPECT_EQ(platform::SplitPathNames(c.path, c.separators), c.names);
    }
}

TEST(Paths, FitsThePathLimitOnlyWithANameOfSomeLength) {
    EXPECT_FALSE(platform::FitsPathLimit(""));
    EXPECT_TRUE(platform::FitsPathLimit("a"));
    EXPECT_TRUE(platform::FitsPathLimit(std::string(platform::MaxPathLength(), 'a')));
    EXPECT_FALSE(platform::FitsPathLimit(std::string(platform::MaxPathLength() + 1, 'a')));
}

} // namespace
