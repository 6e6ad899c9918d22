// The install of one target as the dialog and /p run it: refusals that copy
// nothing, the whole record of a good install, and the database's failures.
#include <algorithm>
#include <functional>
#include <random>

#include <gtest/gtest.h>

#include "engine/RecordingOwner.h"
#include "engine/TreeFixtures.h"
#include "installer/engine/InstallTarget.h"
#include "platform/Paths.h"
#include "platform/Shell.h"

using namespace treefixtures;
using testsupport::ScopedEnv;
using testsupport::TempFolder;

namespace {

// A package folder with a package tree, simulator data, the list file and
// Install.INI, a target with the stand-in rebuild tool, and the shared
// documents folder in a temporary folder (where the platform reads it from
// the environment; elsewhere a product folder of the test's own).
class TargetTest : public ::testing::Test {
protected:
    // The variables take their values from the temporary folders, so those must exist first. They
    // do because members are built in the order they are declared, whatever order this list has.
    TargetTest()
        : documentsEnv("QUARNEL_COMMON_DOCUMENTS", documents.path() + "docs"),
          recordEnv("FAKE_KELVOST_RECORD", tool / "record.txt"), exitEnv("FAKE_KELVOST_EXIT", std::nullopt),
          product("QuarnelTest" + std::to_string(std::random_device()())) {
        fs::create_directories(documents.path() + "docs");
        // The simulator copy does not create the product folder and fails without it, so it has to
        // be there before InstallTarget runs.
        fs::create_directories(ProductFolder());
        Put(package / "Install.INI", "[Install]\nVersion=1.00\n");
        Put(package / "InstallList.txt", "ZORVA\n");
        // Two files under SRC/V1 and one under SRC/Simulator make up the three file records that a
        // good install is expected to leave.
        Put(package / "SRC/V1/Protocol/ZORVA/ZORVA.dlm", "driver");
        Put(package / "SRC/V1/readme.txt", "read me");
        Put(package / "SRC/Simulator/device.sim", "sim");
        InstallFakeTool(target.path());
        Put(target / "Protocol/DB/PlcInfo.xml", "db");
        Put(target / "Protocol/DB/ja/PlcInfo.xml", "db");
    }
    ~TargetTest() override {
        // The body runs before the members are destroyed, so documentsEnv still holds and
        // ProductFolder() names the folder the test used. The error code keeps a failed removal
        // from throwing out of a destructor.
        std::error_code ec;
        fs::remove_all(ProductFolder(), ec);
    }

    // Asks the platform on each call, so the answer follows the environment variable where the
    // platform reads one. The result has no separator at the end; callers add their own.
    std::string ProductFolder() const {
        return platform::SpecialFolderPath(platform::SpecialFolder::CommonDocuments) + platform::Separator() +
               product;
    }

    // A request that installs without trouble; each test changes just the fields its case is
    // about. The source folder is relative to the package folder, and the share folder value has
    // to select the same special folder that ProductFolder() uses.
    InstallRequest Request() const {
        InstallRequest request;
        request.displayName = "Editor 5";
        request.packageFolder = package.path();
        request.installFolder = target.path();
        request.sourceFolder = TempFolder::Native("SRC/V1");
        request.copySimulator = true;
        request.shareFolder = "CSIDL_COMMON_DOCUMENTS";
        request.shareSubfolder = product;
        request.updateDatabase = true;
        return request;
    }

    // Every file below `folder`, relative, in a fixed order.
    static std::vector<std::string> Tree(const std::string& folder) {
        std::vector<std::string> files;
        // With the error code, a folder that does not exist gives an empty list instead of an
        // exception.
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(folder, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            files.push_back(fs::relative(it->path(), folder).generic_string());
        // Directory iteration has no guaranteed order, so two lists can be compared only after
        // sorting. Folders are listed along with files, so a folder created by mistake shows up
        // too.
        std::sort(files.begin(), files.end());
        return files;
    }

    // Keep the folders above the ScopedEnv members, which are built from their paths. Destruction
    // goes the other way: the variables are given up before the folders they point to.
    TempFolder documents, package, target, tool;
    ScopedEnv documentsEnv, recordEnv, exitEnv;
    // The random number keeps test runs apart where the documents folder is the system's own, and
    // lets the destructor remove the whole product folder without touching another's.
    std::string product;
    RecordingOwner owner;
};

} // namespace

TEST_F(TargetTest, GoodInstallRecordsEveryStep) {
    const TargetRecord record = InstallTarget(Request(), owner);

    EXPECT_EQ(record.status, TargetStatus::Installed);
    EXPECT_EQ(record.ResultCode(), 0);
    EXPECT_TRUE(record.checked);
    EXPECT_EQ(record.copyResult, 0);
    EXPECT_TRUE(record.failure.empty());
    EXPECT_EQ(Contents(target / "Protocol/ZORVA/ZORVA.dlm"), "driver");
    EXPECT_EQ(record.simulator.state, StepState::Succeeded);
    EXPECT_EQ(Contents(ProductFolder() + "/Simulator/device.sim"), "sim");
    EXPECT_EQ(record.database.state, StepState::Succeeded);
    // The expected value is a filled optional: a tool that never started leaves exitCode empty,
    // and an empty optional does not equal zero.
    EXPECT_EQ(record.database.exitCode, std::optional<std::uint32_t>(0));
    EXPECT_NE(record.database.commandLine.find(" -f "), std::string::npos);
    EXPECT_EQ(ToolRuns((tool / "record.txt")).size(), 1u);
    EXPECT_EQ(owner.databaseUpdates, std::vector<std::string>{"Editor 5"});
    EXPECT_EQ(owner.steps, 2);

    // Package files and simulator data share one list and are told apart by the share flag:
    // ZORVA.dlm and readme.txt without it, device.sim with it, so three records and a count of
    // one.
    int shared = 0;
    for (const FileRecord& file : record.files) {
        EXPECT_EQ(file.result, FileResult::Copied) << file.source;
        EXPECT_EQ(file.destinationWas, DestinationWas::Absent) << file.source;
        shared += file.share ? 1 : 0;
    }
    EXPECT_EQ(record.files.size(), 3u);
    EXPECT_EQ(shared, 1);
    EXPECT_EQ(FailureReason(record), "");
}

// No source folder (no source range holds the version), no install folder, a
// source or install folder that does not exist, a source folder that is no
// package tree, an install folder not taken as written or relative, one
// inside the package or around it: nothing is copied, made or run anywhere,
// and the target fails with the reason.
TEST_F(TargetTest, TargetThatCannotBeInstalledFailsWithNothingDone) {
    struct Case {
        const char* what;
        std::string sourceFolder;
        std::string installFolder;
        const char* reason;
    };
    const std::string missingTarget = target / "gone";
    Put(package / "Other/file.txt", "not a tree");
    const std::string around = fs::path(package.path()).parent_path().parent_path().string();
    const std::string bare = fs::path(target.path()).parent_path().string(); // without a separator
    const Case cases[] = {
        {"source folder is SRC", "SRC", target.path(), "is SRC itself"},
        {"source folder is the package", ".", target.path(), "package folder itself"},
        {"source folder climbs", TempFolder::Native("SRC/../../V1"), target.path(), "climbs out"},
        {"source folder beside SRC", "Other", target.path(), "not below the package's SRC"},
        {"source folder absolute", package / "SRC/V1", target.path(), "not a folder of the package"},
        {"source is a file", TempFolder::Native("SRC/V1/readme.txt"), target.path(), "is not a folder"},
        {"relative install folder", TempFolder::Native("SRC/V1"), "rel", "is relative"},
        {"quoted install folder", TempFolder::Native("SRC/V1"), "\"" + bare + "\"", "quotation marks"},
        {"trailing blank", TempFolder::Native("SRC/V1"), bare + " ", "ends with a blank"},
        {"variable", TempFolder::Native("SRC/V1"), bare + TempFolder::Native("/%TEMP%"), "(%NAME%)"},
        {"install folder is the package", TempFolder::Native("SRC/V1"), package.path(),
         "package folder itself"},
        {"install folder in the package", TempFolder::Native("SRC/V1"), package / "SRC/V1/Protocol",
         "lies inside the package"},
        {"install folder holds the package", TempFolder::Native("SRC/V1"), around, "holds the package"},
        {"no source folder", "", target.path(), "no source folder"},
        {"no install folder", TempFolder::Native("SRC/V1"), "", "no install folder"},
        {"missing source folder", TempFolder::Native("SRC/V2"), target.path(), "does not exist"},
        {"missing install folder", TempFolder::Native("SRC/V1"), missingTarget, "does not exist"},
    };
    const std::vector<std::string> targetBefore = Tree(target.path());
    const std::vector<std::string> packageBefore = Tree(package.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto rules : {InstallRequest::Rules::Package, InstallRequest::Rules::Everything}) {
            InstallRequest request = Request();
            request.rules = rules;
            request.sourceFolder = c.sourceFolder;
            request.installFolder = c.installFolder;
            const TargetRecord record = InstallTarget(request, owner);

            EXPECT_EQ(record.status, TargetStatus::CopyFailed);
            EXPECT_EQ(record.ResultCode(), 3);
            EXPECT_NE(record.failure.find(c.reason), std::string::npos) << record.failure;
            EXPECT_EQ(FailureReason(record), record.failure);
            EXPECT_TRUE(record.files.empty());
            EXPECT_EQ(record.simulator.state, StepState::NotRun);
            EXPECT_EQ(record.database.state, StepState::NotRun);
        }
        EXPECT_EQ(Tree(target.path()), targetBefore);
        EXPECT_EQ(Tree(package.path()), packageBefore);
        EXPECT_FALSE(Exists(missingTarget));
        EXPECT_FALSE(Exists(ProductFolder() + "/Simulator"));
        EXPECT_TRUE(ToolRuns(tool / "record.txt").empty());
        EXPECT_TRUE(owner.questions.empty());
        EXPECT_TRUE(owner.databaseUpdates.empty());
    }
}

TEST_F(TargetTest, FailedCopyRunsNeitherSimulatorCopyNorTool) {
    // Ten bytes against the package's seven, and another time, so this is not an identical file
    // that would be left alone. The copy has to write here, and the missing write permission makes
    // it fail.
    Put(target / "readme.txt", "in the way", -5);
    fs::permissions(target / "readme.txt", fs::perms::owner_read | fs::perms::group_read);

    InstallRequest request = Request();
    request.rules = InstallRequest::Rules::Everything;
    const TargetRecord record = InstallTarget(request, owner);

    EXPECT_EQ(record.status, TargetStatus::CopyFailed);
    EXPECT_EQ(record.copyResult, 3);
    // Nothing was refused before the copy began, so there is no failure text for the target
    // itself; the reason below has to name the file instead.
    EXPECT_TRUE(record.failure.empty());
    EXPECT_NE(FailureReason(record).find("readme.txt"), std::string::npos) << FailureReason(record);
    EXPECT_EQ(record.simulator.state, StepState::NotRun);
    EXPECT_EQ(record.database.state, StepState::NotRun);
    EXPECT_FALSE(Exists(ProductFolder() + "/Simulator"));
    EXPECT_TRUE(ToolRuns(tool / "record.txt").empty());
}

TEST_F(TargetTest, DatabaseFailuresFailTheTargetAndSayWhy) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        bool started;
        const char* why;
    };
    // The order matters: the second case replaces the tool for good, so a case that needs a
    // working tool has to come before it.
    const Case cases[] = {
        {"tool fails", [] { testsupport::SetEnvironment("FAKE_KELVOST_EXIT", std::string("1")); }, true,
         "exit code 1"},
        {"tool cannot be started",
         [this] {
             // Removing the tool first means nothing of the old file, its permissions included,
             // carries over to the text that takes its name.
             fs::remove(target / "Kelvost.exe");
             Put(target / "Kelvost.exe", "not a program");
         },
         false, "could not be started"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Must come before arrange(). It puts the variable back at the end of each pass, so the
        // exit code 1 set by the first case does not reach the second.
        ScopedEnv exitCode("FAKE_KELVOST_EXIT", std::nullopt);
        c.arrange();
        const TargetRecord record = InstallTarget(Request(), owner);

        EXPECT_EQ(record.status, TargetStatus::DatabaseFailed);
        EXPECT_EQ(record.ResultCode(), 4);
        EXPECT_EQ(record.database.state, StepState::Failed);
        EXPECT_NE(record.database.why.find(c.why), std::string::npos) << record.database.why;
        // The command line is recorded even when the tool could not be started, while an exit code
        // is there only if it ran.
        EXPECT_FALSE(record.database.commandLine.empty());
        EXPECT_EQ(record.database.exitCode.has_value(), c.started);
        EXPECT_NE(FailureReason(record).find(c.why), std::string::npos);
        EXPECT_EQ(Contents(target / "readme.txt"), "read me"); // the files stay
    }
}

// A destination that already holds the package file (size, time, bytes) is
// left alone: not written, not replaced, and a read-only one no longer fails.
TEST_F(TargetTest, IdenticalDestinationIsLeftAlone) {
    const std::string source = package / "SRC/V1/readme.txt";
    const std::string destination = target / "readme.txt";
    fs::copy_file(source, destination);
    // A fresh copy may carry the time of copying. Without the source's time it would not count as
    // identical, and the install would try to write to a read-only file.
    fs::last_write_time(destination, fs::last_write_time(source));
    fs::permissions(destination, fs::perms::owner_read | fs::perms::group_read);
    // Read back instead of assumed, since a platform may report other bits than were set; Windows
    // keeps little more than a read-only attribute.
    const auto before = fs::status(destination).permissions();
    // Same size and time but other bytes: replaced.
    Put(target / "Protocol/ZORVA/ZORVA.dlm", "DRIVER", 0);
    SetHours(package / "SRC/V1/Protocol/ZORVA/ZORVA.dlm", 0);

    // The first pass replaces DRIVER with driver. The second then finds both files identical and
    // must still report success.
    for (const auto rules : {InstallRequest::Rules::Package, InstallRequest::Rules::Everything}) {
        InstallRequest request = Request();
        request.rules = rules;
        const TargetRecord record = InstallTarget(request, owner);

        EXPECT_EQ(record.status, TargetStatus::Installed) << FailureReason(record);
        for (const FileRecord& file : record.files) {
            if (file.destination == destination) {
                EXPECT_EQ(file.result, FileResult::Same);
                EXPECT_EQ(file.destinationWas, DestinationWas::Same);
            }
        }
        EXPECT_EQ(fs::status(destination).permissions(), before);
        EXPECT_EQ(Contents(target / "Protocol/ZORVA/ZORVA.dlm"), "driver");
    }
}

// SkipTarget touches no files: it fills a record from the request, and the reason given ends up as
// the explanation of the database step.
TEST_F(TargetTest, SkippedRowIsRecordedAsUnchecked) {
    const TargetRecord record = SkipTarget(Request(), "the row is not checked");
    EXPECT_FALSE(record.checked);
    EXPECT_EQ(record.displayName, "Editor 5");
    EXPECT_EQ(record.simulator.state, StepState::NotRun);
    EXPECT_EQ(record.database.why, "the row is not checked");
    EXPECT_FALSE(Exists(target / "readme.txt"));
}

// A failed copy ends the walk (/p rules) or its folder (dialog rules); every
// file it left out is in the record as not attempted (a folder stands for
// what it holds), so the record accounts for every file of the package.
TEST_F(TargetTest, FilesThatAFailureLeftOutAreRecordedAsNotAttempted) {
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "Sub/e.txt", "Sub/f.txt"})
        Put(package / (std::string("SRC/V1/Data/") + name), name);
    for (const auto rules : {InstallRequest::Rules::Package, InstallRequest::Rules::Everything}) {
        SCOPED_TRACE(rules == InstallRequest::Rules::Package ? "dialog rules" : "/p rules");
        // What the earlier round installed goes, so a left-out file is absent.
        for (const char* installed : {"Data", "readme.txt", "Protocol/ZORVA"})
            fs::remove_all(target / installed);
        fs::create_directories(target / "Data/c.txt/in the way");
        InstallRequest request = Request();
        request.rules = rules;
        const TargetRecord record = InstallTarget(request, owner);
        EXPECT_EQ(record.status, TargetStatus::CopyFailed);

        int failed = 0;
        for (const FileRecord& file : record.files) {
            failed += file.result == FileResult::Failed ? 1 : 0;
            if (file.result == FileResult::NotAttempted && !fs::is_directory(file.source)) {
                EXPECT_FALSE(Exists(file.destination)) << file.destination;
                EXPECT_EQ(file.destinationWas, DestinationWas::Absent);
            }
        }
        EXPECT_EQ(failed, 1);
        const std::string root = package / "SRC/V1/";
        for (const std::string& file : Tree(root)) {
            if (fs::is_directory(root + file))
                continue;
            bool accounted = false;
            for (const FileRecord& entry : record.files) {
                const std::string source = fs::path(entry.source).generic_string();
                const std::string path = fs::path(root + file).generic_string();
                accounted = accounted || source == path ||
                            (entry.result == FileResult::NotAttempted && path.rfind(source + "/", 0) == 0);
            }
            EXPECT_TRUE(accounted) << file;
        }
    }
}

// The package copy's and the simulator copy's first failures are told apart by
// the kind of file, and a copy's own failures by where its records begin.
TEST(FirstCopyFailure, TakesTheFirstFailedFileOfItsKindElseTheFirstFolder) {
    TargetRecord record;
    auto file = [&record](const char* name, FileResult result, bool share) {
        FileRecord added;
        added.destination = name;
        added.result = result;
        added.share = share;
        record.files.push_back(added);
    };
    file("copied", FileResult::Copied, false);
    file("shared-early", FileResult::Failed, true);
    file("package", FileResult::Failed, false);
    file("package-later", FileResult::Failed, false);
    file("shared-late", FileResult::Failed, true);
    record.folders.push_back({"listed-early", "denied"});
    record.folders.push_back({"listed-late", "denied"});

    struct Case {
        bool share;
        std::size_t fromFile;
        std::size_t fromFolder;
        const char* file;   // null: no file
        const char* folder; // null: no folder
    };
    const Case cases[] = {
        {false, 0, 0, "package", nullptr},    {true, 0, 0, "shared-early", nullptr},
        {true, 2, 1, "shared-late", nullptr}, {false, 4, 0, nullptr, "listed-early"},
        {true, 5, 1, nullptr, "listed-late"}, {true, 5, 2, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.share << " " << c.fromFile << " " << c.fromFolder);
        const CopyFailure first = FirstCopyFailure(record, c.share, c.fromFile, c.fromFolder);
        EXPECT_EQ(first.file ? first.file->destination : "(none)", c.file ? c.file : "(none)");
        EXPECT_EQ(first.folder ? first.folder->folder : "(none)", c.folder ? c.folder : "(none)");
    }
}
