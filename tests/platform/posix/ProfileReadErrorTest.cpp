// A settings file that is there but cannot be looked at after it was read
// once keeps its earlier values; one that is gone reads as missing. (The
// fault harness fails the reader's stat and read calls themselves, with EIO
// and ENOSPC, in tests/reliability/faults.)
#include "platform/Profile.h"

#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

namespace {

std::string Read(const std::string& path) {
    char buffer[64];
    const std::size_t count =
        platform::ReadProfileString("Install@0SRC0", "SRC", "SRC", buffer, sizeof buffer, path);
    return std::string(buffer, count);
}

TEST(ProfileReadError, AFileThatCannotBeLookedAtKeepsItsEarlierValuesAndAMissingOneHasNone) {
    testsupport::TempFolder temp;
    const std::string real = temp / "real.ini";
    const std::string path = temp / "Install.INI";
    testsupport::WriteFile(real, "[Install@0SRC0]\nSRC=SRC/V1\n");
    ASSERT_EQ(symlink(real.c_str(), path.c_str()), 0);
    EXPECT_EQ(Read(path), "SRC/V1");

    // A link to itself: stat fails with ELOOP, not "no such file".
    ASSERT_EQ(unlink(path.c_str()), 0);
    ASSERT_EQ(symlink(path.c_str(), path.c_str()), 0);
    EXPECT_EQ(Read(path), "SRC/V1") << "one failed look at the file must not turn its values into defaults";

    ASSERT_EQ(unlink(path.c_str()), 0);
    EXPECT_EQ(Read(path), "SRC") << "a file that is gone reads as missing";

    // A link loop that was never read gives the defaults.
    const std::string never = temp / "Never.INI";
    ASSERT_EQ(symlink(never.c_str(), never.c_str()), 0);
    EXPECT_EQ(Read(never), "SRC");
}

} // namespace
