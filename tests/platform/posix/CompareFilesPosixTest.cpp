// What the comparison never opens on POSIX: a FIFO (which would block the
// run), a device, or a file through a link at the destination.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/CompareFiles.h"
#include "support/Fixtures.h"

namespace fs = std::filesystem;
using platform::FileComparison;
using testsupport::TempFolder;

TEST(CompareFilesPosix, FifoDeviceAndLinkAreNeverTheSameAndNeverBlock) {
    TempFolder folder;
    const std::string source = folder / "source";
    testsupport::WriteFile(source, "bytes");
    ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0600), 0);
    // A FIFO with no writer: an open without O_NONBLOCK would wait for ever.
    EXPECT_EQ(platform::CompareFiles(source, folder / "fifo"), FileComparison::Older);
    EXPECT_EQ(platform::CompareFiles(folder / "fifo", source), FileComparison::Older);
    EXPECT_EQ(platform::CompareFiles(source, "/dev/null"), FileComparison::Older);

    // A link to an identical file is not the file: the copy replaces the link.
    const std::string twin = folder / "twin";
    fs::copy_file(source, twin);
    fs::last_write_time(twin, fs::last_write_time(source));
    ASSERT_EQ(platform::CompareFiles(source, twin), FileComparison::Same);
    ASSERT_EQ(symlink("twin", (folder / "link").c_str()), 0);
    EXPECT_EQ(platform::CompareFiles(source, folder / "link"), FileComparison::Older);
}

TEST(CompareFilesPosix, LookUpThatFailsIsNotAbsent) {
    TempFolder folder;
    ASSERT_EQ(symlink("self", (folder / "self").c_str()), 0);
    EXPECT_EQ(platform::LookUpPath(folder / "self"), platform::PathState::Present);     // the link itself
    EXPECT_EQ(platform::LookUpPath(folder / "self/file"), platform::PathState::Failed); // ELOOP on the way
    std::string tooLong = folder.path();
    tooLong += std::string(5000, 'a');
    EXPECT_EQ(platform::LookUpPath(tooLong), platform::PathState::Failed); // ENAMETOOLONG
}
