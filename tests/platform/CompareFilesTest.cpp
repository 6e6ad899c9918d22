// How a destination file stands against its source: absent, older, the same
// (size, time and bytes) or newer; and the look-ups beside it.
#include <chrono>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/CompareFiles.h"
#include "support/Fixtures.h"

namespace fs = std::filesystem;
using platform::FileComparison;
using testsupport::TempFolder;

namespace {

// The time is set after the bytes, because writing the file would stamp it with the current time.
// Size, bytes and time of each file are thus chosen by the test and do not depend on when it runs.
void PutAt(const std::string& path, const std::string& bytes, fs::file_time_type time) {
    testsupport::WriteFile(path, bytes);
    fs::last_write_time(path, time);
}

} // namespace

TEST(CompareFiles, TellsAbsentOlderSameAndNewer) {
    // Cut to whole seconds, so that a file system that drops fractions stores the same value. Two
    // days back, the times an hour before and after it both lie in the past.
    const auto base = std::chrono::time_point_cast<std::chrono::seconds>(fs::file_time_type::clock::now() -
                                                                         std::chrono::hours(48));
    const auto hour = std::chrono::hours(1);
    struct Case {
        const char* what;
        const char* bytes; // null: no destination
        // Offset of the destination's time from the source's: -1 is an hour older, 1 an hour
        // newer. It has no effect when bytes is null.
        int hours;
        FileComparison expected;
    };
    // Unequal times decide alone: identical bytes still give Older or Newer. At equal times any
    // difference in size or content gives Older. "PACKAGE BYTES" has the same 13 characters in
    // length as the source, so only reading the content tells them apart.
    const Case cases[] = {
        {"absent", nullptr, 0, FileComparison::Absent},
        {"identical", "package bytes", 0, FileComparison::Same},
        {"same size and time, other bytes", "PACKAGE BYTES", 0, FileComparison::Older},
        {"same time, other size", "package", 0, FileComparison::Older},
        {"older, same bytes", "package bytes", -1, FileComparison::Older},
        {"newer", "anything", 1, FileComparison::Newer},
        {"newer, same bytes", "package bytes", 1, FileComparison::Newer},
        {"empty, same time", "", 0, FileComparison::Older},
    };
    TempFolder folder;
    const std::string source = folder / "source.bin";
    PutAt(source, "package bytes", base);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string destination = folder / "destination.bin";
        std::error_code ec;
        // All rows share one destination path, so the file of the row before must go first, or a
        // row without bytes would find it.
        fs::remove(destination, ec);
        if (c.bytes)
            PutAt(destination, c.bytes, base + c.hours * hour);
        EXPECT_EQ(platform::CompareFiles(source, destination), c.expected);
    }

    // Large files are compared to the last byte.
    std::string big(300 * 1024, 'x');
    PutAt(folder / "big.src", big, base);
    PutAt(folder / "big.dst", big, base);
    EXPECT_EQ(platform::CompareFiles(folder / "big.src", folder / "big.dst"), FileComparison::Same);
    // Only the last of 307200 bytes changes, and size and time stay equal, so a comparison that
    // stops early would still answer Same.
    big.back() = 'y';
    PutAt(folder / "big.dst", big, base);
    EXPECT_EQ(platform::CompareFiles(folder / "big.src", folder / "big.dst"), FileComparison::Older);

    // A folder at the destination, a missing source: nothing to call the same.
    fs::create_directories(folder / "sub");
    // The folder was made just now, two days after the source's time, yet the answer is not Newer:
    // a folder is not judged by its time.
    EXPECT_EQ(platform::CompareFiles(source, folder / "sub"), FileComparison::Older);
    EXPECT_EQ(platform::CompareFiles(folder / "missing", source), FileComparison::Older);
}

TEST(CompareFiles, LookUpAndFolderIdentity) {
    TempFolder folder;
    testsupport::WriteFile(folder / "file", "x");
    fs::create_directories(folder / "a/b");
    EXPECT_EQ(platform::LookUpPath(folder / "file"), platform::PathState::Present);
    EXPECT_EQ(platform::LookUpPath(folder / "a"), platform::PathState::Present);
    EXPECT_EQ(platform::LookUpPath(folder / "none"), platform::PathState::Absent);
    // A missing parent counts as Absent too, like a missing last name.
    EXPECT_EQ(platform::LookUpPath(folder / "none/deeper"), platform::PathState::Absent);

    platform::FolderIdentity a, again, b;
    ASSERT_TRUE(platform::IdentifyFolder(folder / "a", a));
    // The path text differs but leads back to "a", so equality has to come from the folder itself
    // and not from its spelling.
    ASSERT_TRUE(platform::IdentifyFolder(folder / "a/b/..", again));
    ASSERT_TRUE(platform::IdentifyFolder(folder / "a/b", b));
    EXPECT_EQ(a, again);
    EXPECT_FALSE(a == b);
    platform::FolderIdentity none;
    EXPECT_FALSE(platform::IdentifyFolder(folder / "file", none));
    EXPECT_FALSE(platform::IdentifyFolder(folder / "none", none));
}
