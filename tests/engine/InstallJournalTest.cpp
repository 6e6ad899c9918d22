// The rollback journal of a target: a failed copy is put back as it was, an
// install cut short is completed by the next one, and the last completed
// install can be undone, each checked on real files byte for byte and time
// for time.
#include <functional>
#include <iterator>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "engine/RecordingOwner.h"
#include "engine/TreeFixtures.h"
#include "installer/engine/InstallJournal.h"
#include "installer/engine/InstallTarget.h"
#include "platform/Files.h"
#include "platform/Paths.h"

using namespace treefixtures;
using testsupport::TempFolder;

namespace {

// Everything below a folder: each folder, and each file with its bytes and
// last-write time.
using Tree = std::map<std::string, std::string>;

Tree Snapshot(const std::string& folder) {
    Tree tree;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const std::string name = fs::relative(it->path(), folder).generic_string();
        if (it->is_directory(ec)) {
            tree[name] = "<folder>";
            continue;
        }
        tree[name] = Contents(it->path().string()) + " @" +
                     std::to_string(fs::last_write_time(it->path(), ec).time_since_epoch().count());
    }
    return tree;
}

// A package tree and a target that already holds an older install and a
// file of the user's own.
struct JournalFixture {
    JournalFixture() {
        Put(package / "Install.INI", "[Install]\nVersion=1.00\n");
        Put(package / "SRC/V1/Protocol/ZORVA/ZORVA.dlm", "new driver", -2);
        Put(package / "SRC/V1/Protocol/ZORVA/ZORVA.xml", "<new/>", -2);
        Put(package / "SRC/V1/Protocol/Extra/extra.bin", "extra", -2);
        Put(package / "SRC/V1/readme.txt", "new read me", -2);
        Put(target / "Protocol/ZORVA/ZORVA.dlm", "old driver", -10);
        Put(target / "readme.txt", "old read me", -10);
        Put(target / "Projects/plant.prj", "the user's project", -10);
    }

    InstallRequest Request() const {
        InstallRequest request;
        request.displayName = "Editor 5";
        request.packageFolder = package.path();
        request.installFolder = target.path();
        request.sourceFolder = TempFolder::Native("SRC/V1");
        request.rules = InstallRequest::Rules::Everything;
        return request;
    }

    std::string Journal() const { return target / kJournalFolder; }

    TempFolder package, target;
    RecordingOwner owner;
};

struct JournalTest : ::testing::Test, JournalFixture {};

} // namespace

// A copy that fails part way, wherever it fails, takes back everything it had
// done: files it added, files it replaced (contents and times), folders it
// made, and its own journal.
TEST_F(JournalTest, FailedCopyLeavesTheTargetByteForByteAsItWas) {
    struct Case {
        const char* what;
        std::function<void(JournalFixture&)> fault;
    };
    const Case cases[] = {
        {"a read-only destination file",
         [](JournalFixture& t) {
             fs::permissions(t.target / "readme.txt",
                             fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                             fs::perm_options::remove);
         }},
        {"a folder where a file goes",
         [](JournalFixture& t) {
             Put(t.package / "SRC/V1/Protocol/ZORVA/blocked.txt", "blocked", -2);
             BlockCopy(t.target / "Protocol/ZORVA/blocked.txt");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JournalFixture t;
        c.fault(t);
        const Tree before = Snapshot(t.target.path());

        const TargetRecord record = InstallTarget(t.Request(), t.owner);

        EXPECT_EQ(record.status, TargetStatus::CopyFailed);
        EXPECT_EQ(record.ResultCode(), 3);
        EXPECT_EQ(record.restore, RestoreState::Restored) << record.restoreWhy;
        EXPECT_EQ(Snapshot(t.target.path()), before);
        const auto lines = RestoreLines(record);
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(lines[0].find("the copy was restored"), std::string::npos) << lines[0];
        fs::permissions(t.target / "readme.txt", fs::perms::owner_write, fs::perm_options::add);
    }
}

// A restore that cannot put a file back says so for that file and keeps the
// journal; the next install completes it first, and then installs.
TEST_F(JournalTest, RestoreThatFailsKeepsTheJournalForTheNextRun) {
    const Tree before = Snapshot(target.path());
    // An install's journal as a killed run leaves it: the driver replaced,
    // a folder made, in which someone then put a file of their own.
    {
        InstallJournal journal;
        std::string why;
        ASSERT_TRUE(journal.Begin(target.path(), false, why)) << why;
        const std::string driver = target / "Protocol/ZORVA/ZORVA.dlm";
        ASSERT_TRUE(journal.BeforeReplace(driver)) << journal.Why();
        ASSERT_TRUE(journal.BeforeFolder(target / "New")) << journal.Why();
        ASSERT_TRUE(journal.MakeDurable());
        fs::create_directories(target / "New");
        ASSERT_TRUE(platform::CopyFileOverwrite(package / "SRC/V1/Protocol/ZORVA/ZORVA.dlm", driver));
        Put(target / "New/user.txt", "the user's, made after the kill");
    }
    ASSERT_NE(Snapshot(target.path()), before);

    std::string why;
    EXPECT_FALSE(CompleteJournal(target.path(), why));
    EXPECT_NE(why.find(target / "New"), std::string::npos) << why;
    EXPECT_TRUE(Exists(Journal()));
    EXPECT_EQ(Contents(target / "Protocol/ZORVA/ZORVA.dlm"), "old driver") << "what could be put back is";
    const TargetRecord refused = InstallTarget(Request(), owner);
    EXPECT_EQ(refused.status, TargetStatus::CopyFailed);
    EXPECT_NE(refused.failure.find("nothing was installed"), std::string::npos) << refused.failure;

    fs::remove(target / "New/user.txt");
    EXPECT_TRUE(CompleteJournal(target.path(), why)) << why;
    EXPECT_EQ(Snapshot(target.path()), before);
}

// Undoing the last completed install brings back every old file with its
// time, removes what it added and made; only the latest install is kept,
// and a second rollback finds nothing.
TEST_F(JournalTest, RollBackUndoesTheLastCompletedInstallOnly) {
    const Tree original = Snapshot(target.path());
    ASSERT_EQ(InstallTarget(Request(), owner).status, TargetStatus::Installed);
    EXPECT_EQ(Contents(target / "Protocol/ZORVA/ZORVA.dlm"), "new driver");
    EXPECT_GT(KeptBytes(target.path()), 0u);
    Tree afterFirst = Snapshot(target.path());

    Put(package / "SRC/V1/readme.txt", "newest read me", -1);
    ASSERT_EQ(InstallTarget(Request(), owner).status, TargetStatus::Installed);
    EXPECT_EQ(Contents(target / "readme.txt"), "newest read me");
    // The first install's journal went once the second had committed.
    EXPECT_EQ(ListingOrder(Journal() + platform::Separator()).size(), 1u);

    const RollbackOutcome back = RollBackLastInstall(target.path());
    EXPECT_EQ(back.result, RollbackOutcome::Result::RolledBack) << back.restore.why;
    const Tree now = Snapshot(target.path());
    for (auto it = afterFirst.begin(); it != afterFirst.end();)
        it = it->first.compare(0, std::string(kJournalFolder).size(), kJournalFolder) == 0
                 ? afterFirst.erase(it)
                 : std::next(it);
    EXPECT_EQ(now, afterFirst);

    EXPECT_EQ(RollBackLastInstall(target.path()).result, RollbackOutcome::Result::Nothing);
    EXPECT_NE(Snapshot(target.path()), original) << "the first install is not undone";
}

TEST_F(JournalTest, RollBackOfTheOnlyInstallLeavesTheFolderAsItWas) {
    const Tree original = Snapshot(target.path());
    ASSERT_EQ(InstallTarget(Request(), owner).status, TargetStatus::Installed);
    ASSERT_NE(Snapshot(target.path()), original);

    const RollbackOutcome back = RollBackLastInstall(target.path());

    EXPECT_EQ(back.result, RollbackOutcome::Result::RolledBack) << back.restore.why;
    EXPECT_EQ(Snapshot(target.path()), original);
    EXPECT_EQ(KeptBytes(target.path()), 0u);
    EXPECT_EQ(RollBackLastInstall(target.path()).result, RollbackOutcome::Result::Nothing);
}

// The journal's name is the installer's own: a package tree that holds it is
// never copied into the journal.
TEST_F(JournalTest, PackageEntryNamedLikeTheJournalIsNeverCopied) {
    Put(package / (std::string("SRC/V1/") + kJournalFolder + "/1/journal"),
        "quarnel journal 1\ndatabase no\n", -2);
    const Tree before = Snapshot(target.path());

    const TargetRecord record = InstallTarget(Request(), owner);

    EXPECT_EQ(record.status, TargetStatus::CopyFailed);
    EXPECT_NE(FailureReason(record).find("rollback journal"), std::string::npos) << FailureReason(record);
    EXPECT_EQ(Snapshot(target.path()), before);
}
