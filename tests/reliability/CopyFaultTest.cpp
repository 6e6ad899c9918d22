// Faults met by the real installer program in the /p mode, each checked for
// its exit code and for what it leaves in the target: nothing the user had is
// lost or torn, and no temporary file is left behind.
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "FaultFixtures.h"
#include "installer/engine/InstallJob.h"
#include "platform/Paths.h"

using namespace faults;
using treefixtures::Exists;
using treefixtures::InstallFakeTool;
using treefixtures::Put;

namespace {

struct Fixture : FaultTest {
    explicit Fixture(const std::string& targetName = "Editor 5") : FaultTest(targetName) {}
    void TestBody() override {}
};

void MakeReadOnly(const std::string& path) {
    fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
}

} // namespace

TEST_F(FaultTest, ReadOnlyDestinationFileFailsTheCopyAndStaysAsItWas) {
    MakeReadOnly(Target("readme.txt"));
    Put(Marker(), "");

    EXPECT_EQ(Install(), kCopyFailed);

    EXPECT_EQ(treefixtures::Contents(Target("readme.txt")), InstalledFiles().at("readme.txt"));
    EXPECT_TRUE(Exists(Marker())) << "put back with the files";
    ExpectNothingLostOrTorn();
}

TEST_F(FaultTest, UnreadableSourceFileFailsTheCopyAndTouchesNoDestination) {
    UnreadableFile unreadable(package / "SRC/Tavorin/readme.txt");
    if (!unreadable.Made())
        GTEST_SKIP() << "this system offers no way to make a file unreadable";

    EXPECT_EQ(Install(), kCopyFailed);

    EXPECT_EQ(treefixtures::Contents(Target("readme.txt")), InstalledFiles().at("readme.txt"));
    EXPECT_FALSE(Exists(Marker()));
    ExpectNothingLostOrTorn();
}

TEST(TargetFaults, TargetThatIsMissingOrCannotBeMadeFailsWithoutWritingElsewhere) {
    struct Case {
        const char* what;
        const char* folder;   // the /p folder, below the fixture's folder of targets
        const char* userFile; // a file of the user's on the way, or ""
    };
    const Case cases[] = {
        {"missing target folder", "Gone", ""},
        {"missing parent folders", "Gone/Deeper/Editor", ""},
        {"a file where the target folder should be", "Editor.lnk", "Editor.lnk"},
        {"a file where a parent folder should be", "notes.txt/Editor", "notes.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        if (*c.userFile)
            Put(f.targets / c.userFile, "the user's own bytes");
        const auto before = Snapshot(f.targets.path());

        const std::string folder = f.targets / c.folder;
        EXPECT_EQ(testsupport::RunProgram(f.program, {"/p" + folder}, f.targets.path()), kCopyFailed);

        EXPECT_EQ(Snapshot(f.targets.path()), before);
        EXPECT_FALSE(fs::is_directory(folder));
    }
}

TEST_F(FaultTest, TargetThatVanishesDuringTheCopyEndsTheRunCleanly) {
    // Many small files, so that the copy is still going on while the target
    // is taken away under it again and again.
    for (int folder = 0; folder < 20; ++folder)
        for (int file = 0; file < 20; ++file)
            Put(package /
                    ("SRC/Tavorin/Data" + std::to_string(folder) + "/f" + std::to_string(file) + ".bin"),
                std::string(512, 'd'));
    const auto before = Snapshot(targets.path());

    testsupport::ChildRun run;
    ASSERT_TRUE(run.Start(program, {"/p" + target}, targets.path()));
    std::atomic<bool> done{false};
    std::thread remover([&] {
        while (!done) {
            std::error_code ec;
            fs::remove_all(target, ec);
            std::this_thread::yield();
        }
    });
    const int code = run.Wait();
    done = true;
    remover.join();

    // Either outcome is a clean one; nothing is written beside the target.
    EXPECT_TRUE(code == 0 || code == kCopyFailed) << "exit code " << code;
    const std::string inTarget = fs::path(target).filename().string() + "/";
    for (const auto& [name, bytes] : Snapshot(targets.path())) {
        if (name.compare(0, inTarget.size(), inTarget) != 0) {
            EXPECT_EQ(before.count(name), 1u) << "written outside the target: " << name;
        }
    }
}

TEST(ToolFaults, ToolThatCrashesOrCannotStartLeavesTheInstallComplete) {
    // The /p mode does not look at the update's outcome: the copy succeeded.
    struct Case {
        const char* what;
        bool crashes;
    };
    for (const Case c : {Case{"tool crashes", true}, Case{"tool is not a program", false}}) {
        SCOPED_TRACE(c.what);
        Fixture f;
        Put(f.package / "InstallList.txt", "ZORVA\n");
        Put(f.Target("Protocol/DB/PlcInfo.xml"), "db");
        Put(f.Target("Protocol/DB/ja/PlcInfo.xml"), "db");
        if (c.crashes) {
            fs::copy_file(CRASHING_KELVOST_BINARY, fs::path(f.target) / "Kelvost.exe");
        } else {
            Put(f.Target("Kelvost.exe"), "MZ this is no program\n");
        }

        EXPECT_EQ(f.Install(), 0);

        f.ExpectInstalled();
        EXPECT_EQ(f.ToolRuns().size(), c.crashes ? 1u : 0u);
    }
}

TEST(NameFaults, NamesWithBlanksQuotesAndJapaneseCharactersInstallWhole) {
    std::vector<std::string> names = {"Editor 5 (x86)", "Ed'itor  two"};
    // The Windows build's test helpers (std::filesystem of the mingw runtime)
    // do not name files in the ANSI code page, so Japanese names, double
    // quotes (which Windows forbids anyway) and trailing blanks (which it
    // drops) are tried on POSIX only.
    if (platform::Separator() == '/') {
        names.push_back("\xE7\x94\xBB\xE9\x9D\xA2\xE3\x82\xA8\xE3\x83\x87\xE3\x82\xA3\xE3\x82\xBF 3");
        names.push_back("Ed\"itor\" -Rebuild \"x");
        names.push_back("Editor 5 ");
    }

    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        Fixture f(name);
        const std::string packageFile = "Protocol/ZORVA/" + name + ".txt";
        Put(f.package / ("SRC/Tavorin/" + packageFile), "named " + name);
        Put(f.package / "InstallList.txt", "ZORVA\n");
        InstallFakeTool(f.target);
        Put(f.Target("Protocol/DB/PlcInfo.xml"), "db");
        Put(f.Target("Protocol/DB/ja/PlcInfo.xml"), "db");
        // A quote in the folder ends the quoted program name early: a program
        // at the shorter path must not be what runs.
        const std::string decoy = f.targets / name.substr(0, name.find('"'));
        if (name.find('"') != std::string::npos)
            fs::copy_file(FAKE_KELVOST_BINARY, decoy);

        EXPECT_EQ(f.Install(), 0);

        f.ExpectInstalled();
        EXPECT_EQ(treefixtures::Contents(f.Target(packageFile)), "named " + name);
        const auto runs = f.ToolRuns();
        if (name.find('"') != std::string::npos) {
            // Such a folder cannot be put on a Windows command line: no program runs.
            EXPECT_TRUE(runs.empty());
        } else {
            ASSERT_EQ(runs.size(), 1u);
            const std::vector<std::string> expected{f.Target("Protocol"), "-f",
                                                    f.package / "InstallList.txt"};
            EXPECT_EQ(runs[0].arguments, expected);
        }
    }
}

TEST(NameFaults, PathsAtAndPastTheLengthLimitInstallWholeOrFailCleanly) {
    // The longest path of the install is the marker's. The Windows build's
    // test helpers cannot look at paths past the limit, so there only the
    // longest path that fits is tried.
    const std::string longest = "/Protocol/ProtocolInstaller.txt";
    std::vector<std::size_t> totals = {platform::kMaxPath - 1};
    if (platform::Separator() == '/')
        totals.insert(totals.end(), {platform::kMaxPath, platform::kMaxPath + 1, platform::kMaxPath + 40});
    for (std::size_t total : totals) {
        SCOPED_TRACE("longest path of " + std::to_string(total) + " characters");
        Fixture f;
        const std::size_t base = f.Target(longest.substr(1)).size() - std::string("Editor 5").size();
        ASSERT_LT(base + 6, total) << "the temporary folder is too deep for this test";
        f.Retarget("Editor" + std::string(total - base - 6, 'x'));
        ASSERT_EQ(f.Target(longest.substr(1)).size(), total);

        const int code = f.Install();

        if (code == 0) {
            f.ExpectInstalled();
        } else {
            EXPECT_EQ(code, kCopyFailed);
            EXPECT_FALSE(Exists(f.Marker()));
            f.ExpectNothingLostOrTorn();
        }
    }
}

TEST(NameFaults, InstallerInADeepFolderInstallsOnlyItsOwnPackage) {
    // 300 characters and more: past 260, the installer's own folder cannot be
    // split on Windows, and the package must then not be looked for relative
    // to the working folder, which here holds a package of its own. On POSIX
    // paths are not capped below the system's limit: the installer installs
    // its own package from there.
    // Windows starts no program from a path past its limit.
    if (platform::Separator() != '/')
        GTEST_SKIP() << "a program in so deep a folder cannot be started here";
    Fixture f;
    const std::string deep = f.package / (std::string(150, 'p') + "/" + std::string(150, 'q'));
    std::error_code ec;
    fs::create_directories(deep, ec);
    if (ec)
        GTEST_SKIP() << "this system cannot make a folder with a path of " << deep.size() << " characters";
    const std::string program = TempFolder::Native(deep + "/" + fs::path(f.program).filename().string());
    fs::copy_file(f.program, program);
    for (const auto& [name, bytes] : PackageFiles())
        Put(TempFolder::Native(deep + "/SRC/Tavorin/" + name), bytes, -2);
    Put(f.targets / "SRC/Tavorin/decoy.txt", "not from this package");

    EXPECT_EQ(testsupport::RunProgram(program, {"/p" + f.target}, f.targets.path()), 0);

    EXPECT_FALSE(Exists(f.Target("decoy.txt")));
    f.ExpectInstalled();
}
