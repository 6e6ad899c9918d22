// The portable splitting and composition against the C runtime's own
// _splitpath_s and _makepath_s, which the Windows build could call instead.
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Feeds the same inputs to the platform functions and to the C runtime, and requires the same
// verdict from both. Where the runtime succeeds, the resulting text must match as well; after a
// refusal nothing more is compared. The runtime is the reference, so a new row needs no expected
// result.
const char* const kPaths[] = {
    "C:\\Tavorin\\Protocol\\Drv.old",
    "C:\\Tavorin\\Protocol\\Drv.old\\",
    "C:/Tavorin/Protocol/ABC",
    "C:Install.INI",
    "\\\\server\\share\\file.txt",
    "relative\\name.tar.gz",
    "folder.d\\name",
    "\\.profile",
    "Install.INI",
    "",
    "C:",
    "x:\\",
    ".\\..\\a.b.c",
};

TEST(PathsCrt, SplitMatchesTheRuntime) {
    for (const char* path : kPaths) {
        // Sizes count the terminating null. In "Install.INI" the name has 7 characters, so it just
        // fills 8 and is refused at 5, while ".INI" just fits 5. The drive buffer keeps its own
        // size throughout.
        for (std::size_t size : {257u, 8u, 5u}) {
            SCOPED_TRACE(testing::Message() << path << " with buffers of " << size);
            char drive[4], dir[257], name[257], ext[257];
            const bool crt = _splitpath_s(path, drive, sizeof drive, dir, size, name, size, ext, size) == 0;
            platform::PathParts parts;
            EXPECT_EQ(platform::SplitPath(path, parts, sizeof drive, size, size, size), crt);
            if (crt) {
                EXPECT_EQ(parts.drive, drive);
                EXPECT_EQ(parts.dir, dir);
                EXPECT_EQ(parts.name, name);
                EXPECT_EQ(parts.ext, ext);
            }
        }
    }
}

TEST(PathsCrt, ComposeMatchesTheRuntime) {
    struct Case {
        const char *drive, *dir, *name, *ext;
    };
    const Case cases[] = {
        {"", "C:\\Tavorin\\Protocol\\ABC", "ABC", ".PAK"},
        {"", "C:\\Tavorin\\", "Install", "INI"},
        {"C", "\\pkg", "name", ""},
        {"C:", "pkg/", "", ".ext"},
        {"", "", "", ""},
        {"", "dir", "", ""},
        {"", "", "name", "ext"},
    };
    for (const auto& c : cases) {
        // "C:\pkg\name" has 11 characters and just fits 12 with its null.
        for (std::size_t size : {261u, 12u}) {
            SCOPED_TRACE(testing::Message()
                         << c.drive << "|" << c.dir << "|" << c.name << "|" << c.ext << " into " << size);
            // Starts non-empty, so the empty result of the row of four empty strings must really
            // be written.
            char crtPath[261] = "stale";
            const bool crt = _makepath_s(crtPath, size, c.drive, c.dir, c.name, c.ext) == 0;
            std::string path;
            EXPECT_EQ(platform::MakePath(path, c.drive, c.dir, c.name, c.ext, size), crt);
            if (crt) {
                EXPECT_EQ(path, crtPath);
            }
        }
    }
}

} // namespace
