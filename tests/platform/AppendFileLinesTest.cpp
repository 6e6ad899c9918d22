// The run log's lines stay whole lines when others write to the same file:
// a line cut short before or after the log was opened ends before the next
// line starts, and one finished in the meantime gets no line break of ours.
#include "platform/AppendFile.h"

#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

void AddBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << bytes;
}

TEST(AppendFileLines, EachLineStartsOnALineOfItsOwn) {
    struct Case {
        const char* name;
        const char* atOpen;      // the file when the log is opened
        const char* beforeWrite; // what another writer adds before the line
        const char* expected;
    };
    const Case cases[] = {
        {"empty file", "", "", "mine\n"},
        {"cut line left by an earlier run", "one\ncut", "", "one\ncut\nmine\n"},
        {"line cut short after the open", "one\n", "cut", "one\ncut\nmine\n"},
        {"another's line half written at the open, then finished", "one\nhal", "f\n", "one\nhalf\nmine\n"},
        {"whole lines of another run in between", "one\n", "two\n", "one\ntwo\nmine\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempFolder temp;
        const std::string path = temp / "run.log";
        testsupport::WriteFile(path, c.atOpen);
        platform::AppendFile log;
        ASSERT_TRUE(log.Open(path)) << log.Error();
        AddBytes(path, c.beforeWrite);
        EXPECT_TRUE(log.Append("mine\n"));
        EXPECT_EQ(testsupport::ReadFile(path), std::string(c.expected));
    }
}

} // namespace
