// The engine's checks on paths just below, at and just past the system's path
// limit (260 characters on Windows, PATH_MAX less the terminator on POSIX).
// Past the limit no check may answer "not there" or "not the database file":
// each gives its safe answer.
#include <gtest/gtest.h>

#include "engine/RecordingOwner.h"
#include "engine/TreeFixtures.h"
#include "installer/engine/DriverDatabase.h"
#include "installer/engine/InstallJob.h"
#include "platform/Paths.h"

using namespace treefixtures;
using testsupport::ScopedEnv;
using testsupport::TempFolder;

namespace {

const std::string kSep(1, platform::Separator());

// A package folder with the list file, for the database update.
struct ListedPackage {
    ListedPackage() { Put(folder / "InstallList.txt", "ZORVA\n"); }
    TempFolder folder;
};

} // namespace

TEST(PathLimit, ChecksGiveTheSafeAnswerPastTheLimitAndTheRightOneUpToIt) {
    const std::size_t limit = platform::MaxPathLength();
    for (const int offset : {-1, 0, 1}) {
        const std::size_t length = limit + offset;
        const bool fits = offset <= 0;
        SCOPED_TRACE("path of " + std::to_string(length) + " characters, limit " + std::to_string(limit));

        // The database file: PlcInfo.xml is held back at any length; past the
        // limit every file is, as the name cannot be told there.
        {
            const std::string dir(length - 12, 'd');
            EXPECT_EQ(CInstallJob::FindDatabaseFile(dir + kSep + "PlcInfo.xml"),
                      fits ? CInstallJob::Answer::Yes : CInstallJob::Answer::Unknown);
            EXPECT_TRUE(CInstallJob::IsDatabaseFile(dir + kSep + "plcinfo.XML"));
            EXPECT_EQ(CInstallJob::FindDatabaseFile(dir + kSep + "PlcInfo.txt"),
                      fits ? CInstallJob::Answer::No : CInstallJob::Answer::Unknown);
        }

        // The list file: the package's database file may be copied only when
        // the list is known to be absent.
        {
            TempFolder root, target;
            InstallFakeTool(target.path());
            const std::string exeFolder =
                FolderOfLength(root.path(), length - std::string("InstallList.txt").size());
            EXPECT_EQ(CanCopyDatabaseFile(exeFolder, target.path()), fits);
            if (fits) {
                Put(exeFolder + "InstallList.txt", "ZORVA\n");
                EXPECT_FALSE(CanCopyDatabaseFile(exeFolder, target.path()));
            }
            // A list that cannot be named fails the update; no tool runs.
            ScopedEnv record("FAKE_KELVOST_RECORD", target / "record.txt");
            Put(target / "Protocol/DB/PlcInfo.xml", "db");
            Put(target / "Protocol/DB/ja/PlcInfo.xml", "db");
            EXPECT_EQ(UpdateDriverDatabase(exeFolder, target.path()), fits);
            EXPECT_EQ(ToolRuns(target / "record.txt").size(), fits ? 1u : 0u);
        }

        // The database paths: T/Protocol/DB/ja/PlcInfo.xml is the longest.
        {
            ListedPackage package;
            TempFolder root;
            const std::string target =
                FolderOfLength(root.path(), length - std::string("Protocol/DB/ja/PlcInfo.xml").size());
            InstallFakeTool(target);
            const std::string record = root / "record.txt";
            ScopedEnv recordEnv("FAKE_KELVOST_RECORD", record);
            Put(target + TempFolder::Native("Protocol/DB/PlcInfo.xml"), "db");
            fs::create_directories(target + TempFolder::Native("Protocol/DB/ja"));
            if (fits)
                Put(target + TempFolder::Native("Protocol/DB/ja/PlcInfo.xml"), "db");
            // Past the limit the Japanese database cannot be looked for: no
            // full rebuild in its place, the update fails.
            EXPECT_EQ(UpdateDriverDatabase(package.folder.path(), target), fits);
            const auto runs = ToolRuns(record);
            ASSERT_EQ(runs.size(), fits ? 1u : 0u);
            if (fits) {
                EXPECT_EQ(ParseRun(runs[0]).arguments.at(1), "-f");
            }
        }

        // The .PAK probe of a folder: <folder>/Pk/Pk.PAK.
        {
            TempFolder root;
            const std::string folder =
                FolderOfLength(root.path(), length - std::string("Pk/Pk.PAK").size(), fits) + "Pk";
            if (fits)
                Put(folder + kSep + "Pk.PAK", "pak");
            EXPECT_EQ(CInstallJob::FindPakFile(folder),
                      fits ? CInstallJob::Answer::Yes : CInstallJob::Answer::Unknown);
        }
    }
}

TEST(PathLimit, PackageFolderWhoseUnitTestDoesNotFitFailsTheCopy) {
    // The file and its folders fit, the probes for .PAK files on the way to
    // it do not: those folders cannot be told to be units or not, and are
    // not copied.
    const std::size_t limit = platform::MaxPathLength();
    TempFolder package, target;
    // The package lies deeper than the target, so that the file's
    // destination is shorter than its source.
    const std::string exeFolder = package / ("package-folder-with-a-long-name" + kSep);
    const std::string folder = FolderOfLength(exeFolder, limit - 4) + "Pk"; // its probe: limit + 5
    Put(folder + kSep + "a", "a");
    RecordingOwner owner;
    CInstallJob job = CInstallJob::ForDialog(owner, exeFolder);
    job.SetTarget(target.path(), "");

    EXPECT_EQ(job.InstallPackage(), kCopyFailed);

    const std::string destination = target.path() + folder.substr(exeFolder.size()) + kSep + "a";
    ASSERT_LE(destination.size(), limit);
    EXPECT_FALSE(Exists(destination));
}
