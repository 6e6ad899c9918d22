// Times below a second: POSIX keeps nanoseconds, and both the comparison and
// the copy must keep them too, or a copied file would read as older or newer
// than its source on the next run. (The C++ library of the Windows build sets
// whole seconds only, so these cases run on POSIX.)
#include "platform/CompareFiles.h"
#include "platform/Files.h"

#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

void SetTime(const std::string& path, long nanoseconds) {
    const timespec times[2] = {{1700000000, nanoseconds}, {1700000000, nanoseconds}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

timespec TimeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mtim;
}

TEST(FilesNanoseconds, ComparisonSeesOneNanosecond) {
    testsupport::TempFolder temp;
    const std::string a = temp / "a", b = temp / "b";
    testsupport::WriteFile(a, "a");
    testsupport::WriteFile(b, "b");
    SetTime(a, 500000001);
    SetTime(b, 500000000);
    EXPECT_EQ(platform::CompareFiles(b, a), platform::FileComparison::Newer);
    EXPECT_EQ(platform::CompareFiles(a, b), platform::FileComparison::Older);
}

TEST(FilesNanoseconds, CopyKeepsTheExactTime) {
    testsupport::TempFolder temp;
    const std::string source = temp / "source.bin", destination = temp / "destination.bin";
    testsupport::WriteFile(source, "data");
    SetTime(source, 123456789);
    ASSERT_TRUE(platform::CopyFileOverwrite(source, destination));
    const timespec copied = TimeOf(destination);
    EXPECT_EQ(copied.tv_sec, 1700000000);
    EXPECT_EQ(copied.tv_nsec, 123456789);
    EXPECT_EQ(platform::CompareFiles(source, destination), platform::FileComparison::Same);
}

} // namespace
