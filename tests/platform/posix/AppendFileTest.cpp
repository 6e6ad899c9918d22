// The run log's file: whole lines at the end, and nothing but a regular file
// at the path, opened without waiting on whatever else was placed there.
#include "platform/AppendFile.h"

#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

TEST(AppendFile, AppendsAtTheEndOfANewOrExistingFile) {
    testsupport::TempFolder temp;
    const std::string path = temp / "run.log";
    {
        platform::AppendFile log;
        EXPECT_FALSE(log.Append("closed\n"));
        ASSERT_TRUE(log.Open(path));
        EXPECT_TRUE(log.IsOpen());
        EXPECT_TRUE(log.Append("one\n"));
    }
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0077, 0u) << "only the owner may read the log";
    platform::AppendFile log;
    ASSERT_TRUE(log.Open(path));
    EXPECT_TRUE(log.Append("two\n"));
    EXPECT_EQ(testsupport::ReadFile(path), "one\ntwo\n");
}

// A FIFO would block the open until a reader came; it is refused at once.
TEST(AppendFile, RefusesAFifoAFolderAndALink) {
    testsupport::TempFolder temp;
    const std::string fifo = temp / "fifo.log";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = temp / "folder.log";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const std::string target = temp / "elsewhere.txt";
    testsupport::WriteFile(target, "untouched");
    const std::string link = temp / "link.log";
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    for (const std::string& path : {fifo, folder, link}) {
        SCOPED_TRACE(path);
        platform::AppendFile log;
        EXPECT_FALSE(log.Open(path));
        EXPECT_FALSE(log.IsOpen());
        EXPECT_FALSE(log.Append("line\n"));
    }
    EXPECT_EQ(testsupport::ReadFile(target), "untouched");
}

// Another appender's turn: a line is written in two pieces under the lock
// the appenders share. The log's line waits for the turn to end and then
// follows the finished line; the pause only gives a log that did not wait
// the chance to show it.
TEST(AppendFile, WaitsForAnotherAppendersTurn) {
    testsupport::TempFolder temp;
    const std::string path = temp / "run.log";
    testsupport::WriteFile(path, "one\n");
    const int other = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX), 0);
    ASSERT_EQ(write(other, "hal", 3), 3);

    platform::AppendFile log;
    ASSERT_TRUE(log.Open(path)) << log.Error();
    bool appended = false;
    std::thread appender([&] { appended = log.Append("mine\n"); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(write(other, "f\n", 2), 2);
    ASSERT_EQ(flock(other, LOCK_UN), 0);
    appender.join();
    close(other);
    EXPECT_TRUE(appended);
    EXPECT_EQ(testsupport::ReadFile(path), "one\nhalf\nmine\n");
}

} // namespace
