// POSIX: what a listing and InspectPath say a name is, and a copy's source
// that is no regular file: never opened as one, never waited for, and the
// destination kept.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <map>

#include <gtest/gtest.h>

#include "platform/Files.h"
#include "support/Fixtures.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempFolder;
using testsupport::WriteFile;

std::map<std::string, platform::EntryKind> Kinds(const std::string& folder) {
    std::map<std::string, platform::EntryKind> kinds;
    platform::FolderListing listing;
    EXPECT_TRUE(listing.Open(folder));
    platform::FolderEntry entry;
    while (listing.Next(entry))
        if (entry.name != "." && entry.name != "..")
            kinds[entry.name] = entry.kind;
    return kinds;
}

} // namespace

TEST(SourceReadOnce, ListingAndInspectPathTellWhatANameItselfIs) {
    TempFolder temp;
    WriteFile(temp / "file", "x");
    ASSERT_EQ(mkdir((temp / "folder").c_str(), 0755), 0);
    ASSERT_EQ(symlink("folder", (temp / "to-folder").c_str()), 0);
    ASSERT_EQ(symlink("file", (temp / "to-file").c_str()), 0);
    ASSERT_EQ(symlink("gone", (temp / "dangling").c_str()), 0);
    ASSERT_EQ(mkfifo((temp / "fifo").c_str(), 0600), 0);
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = temp / "socket";
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    using K = platform::EntryKind;
    const std::map<std::string, K> expected = {
        {"file", K::File},     {"folder", K::Folder}, {"to-folder", K::Link}, {"to-file", K::Link},
        {"dangling", K::Link}, {"fifo", K::Other},    {"socket", K::Other}};
    EXPECT_EQ(Kinds(temp.path()), expected);
    for (const auto& [name, kind] : expected) {
        K found = K::File;
        EXPECT_TRUE(platform::InspectPath(temp / name, found)) << name;
        EXPECT_EQ(found, kind) << name;
    }
    K found = K::File;
    EXPECT_FALSE(platform::InspectPath(temp / "missing", found));
    close(sock);
}

// A FIFO with no writer would block a plain open for ever, a link would copy
// what it points to: both fail at once, the source named as the cause, and
// the destination keeps its file.
TEST(SourceReadOnce, ASourceThatIsNoRegularFileFailsWithoutWaitingAndKeepsTheDestination) {
    TempFolder temp;
    WriteFile(temp / "secret", "not the package's");
    ASSERT_EQ(symlink((temp / "secret").c_str(), (temp / "link").c_str()), 0);
    ASSERT_EQ(mkfifo((temp / "fifo").c_str(), 0600), 0);
    struct Case {
        const char* name;
        const char* why;
    };
    for (const Case& c : {Case{"link", "symbolic link"}, Case{"fifo", "no regular file"}}) {
        SCOPED_TRACE(c.name);
        WriteFile(temp / "destination", "old");
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(platform::CopyFileOverwrite(temp / c.name, temp / "destination"));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_NE(platform::CopySourceFailure().find(c.why), std::string::npos)
            << platform::CopySourceFailure();
        EXPECT_EQ(ReadFile(temp / "destination"), std::optional<std::string>("old"));

        platform::GuardedFolder folder;
        ASSERT_TRUE(folder.OpenRoot(temp.path()));
        EXPECT_FALSE(folder.CopyFileInto(temp / c.name, "destination"));
        EXPECT_NE(platform::CopySourceFailure().find(c.why), std::string::npos)
            << platform::CopySourceFailure();
        EXPECT_EQ(ReadFile(temp / "destination"), std::optional<std::string>("old"));
    }
    // A failure of the destination side is not put on the source.
    WriteFile(temp / "good", "new");
    ASSERT_EQ(mkdir((temp / "a-folder").c_str(), 0755), 0);
    EXPECT_FALSE(platform::CopyFileOverwrite(temp / "good", temp / "a-folder"));
    EXPECT_EQ(platform::CopySourceFailure(), "");
}
