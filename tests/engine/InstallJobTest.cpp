// The install job's walkers on real trees: copy rules, questions, failures.
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "engine/RecordingOwner.h"
#include "engine/TreeFixtures.h"
#include "installer/engine/EngineHelpers.h"
#include "installer/engine/InstallJob.h"
#include "installer/log/JsonText.h"
#include "installer/log/RunLog.h"
#include "installer/resources/resource.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Resources.h"

using namespace treefixtures;
using testsupport::ScopedEnv;
using testsupport::TempFolder;

namespace {

// The two kinds of question the job puts to its owner: one about a single newer file, the other
// about a whole folder, used for .PAK units and the protocol folder.
constexpr OwnerQuestion kFileQuestion = OwnerQuestion::OverwriteNewerFile;
constexpr OwnerQuestion kFolderQuestion = OwnerQuestion::OverwriteNewerFolder;

// A package folder (the installer's folder of the jobs) and a target install
// folder.
class JobTest : public ::testing::Test {
protected:
    // Src("") and Dst("") end in a separator. DepthFirstFiles and the cutting of prefixes in the
    // record test rely on that.
    std::string Src(const std::string& relative) const { return package / ("SRC/Tavorin/" + relative); }
    std::string Dst(const std::string& relative) const { return target / relative; }

    // The dialog run's job, as the install run sets it up.
    int Install(bool installManual = false) {
        // Holds the database file back and leaves the manual out unless asked, so a test that
        // needs other settings builds its own job. The source folder is given relative to the
        // package folder, in the platform's spelling.
        CInstallJob job = CInstallJob::ForDialog(owner, package.path());
        job.SetAllowDatabaseFile(false);
        job.SetInstallManual(installManual);
        job.SetTarget(target.path(), TempFolder::Native("SRC/Tavorin"));
        return job.InstallPackage();
    }

    // The questions asked, as (kind, path) pairs.
    void ExpectQuestions(const std::vector<std::pair<OwnerQuestion, std::string>>& expected) {
        // A failed ASSERT leaves only this helper, not the calling test. It is needed because the
        // loop indexes `questions` by the expected count.
        ASSERT_EQ(owner.questions.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(owner.questions[i].kind, expected[i].first);
            EXPECT_EQ(owner.questions[i].path, expected[i].second);
        }
    }

    // A copy must carry over the source's modification time as well as its content. `hours` is the
    // offset the source was written with, and 0 matches files put without a time.
    void ExpectCopied(const std::string& relative, int hours = 0) {
        SCOPED_TRACE(relative);
        EXPECT_EQ(Contents(Dst(relative)), Contents(Src(relative)));
        EXPECT_EQ(fs::last_write_time(Dst(relative)), TimeAt(hours));
    }

    TempFolder package;
    TempFolder target;
    RecordingOwner owner;
};

// Relative paths of every file below `folder`, in the order a depth-first walk
// over the installer's listing meets them.
void DepthFirstFiles(const std::string& folder, const std::string& prefix, std::vector<std::string>& files) {
    // `folder` must end in a separator because names are appended to it directly. `prefix` is
    // joined with "/" on every platform, so the results compare with the literals in the tests.
    for (const auto& name : ListingOrder(folder)) {
        const std::string path = folder + name;
        if (fs::is_directory(path))
            DepthFirstFiles(path + platform::Separator(), prefix + name + "/", files);
        else
            files.push_back(prefix + name);
    }
}

} // namespace

// Covers the walk without any conflict. The database file is matched in any case and held back,
// except directly in the protocol folder, and the manual is skipped because Install() does not
// allow it by default.
TEST_F(JobTest, FreshTargetAsksNothingAndCopiesWhatTheRulesSelect) {
    for (const char* file :
         {"a.txt", ".hidden", "Sub/b.txt", "Sub/Deep/c.txt", "PlcInfo.xml", "Sub/plcinfo.XML",
          "protocol/Drv/d.txt", "protocol/PlcInfo.xml", "protocol/DB/PlcInfo.xml", "Manual/m.txt"})
        Put(Src(file), file);

    EXPECT_EQ(Install(), 0);

    EXPECT_TRUE(owner.questions.empty());
    // A folder named "protocol" in any case is the protocol folder: a database
    // file directly in it passes, one further down is held back.
    for (const char* copied :
         {"a.txt", ".hidden", "Sub/b.txt", "Sub/Deep/c.txt", "protocol/Drv/d.txt", "protocol/PlcInfo.xml"})
        ExpectCopied(copied);
    // One step for each of the six copied files. Held back or skipped files do not move the
    // progress.
    EXPECT_EQ(owner.steps, 6);
    for (const char* held : {"PlcInfo.xml", "Sub/plcinfo.XML", "protocol/DB/PlcInfo.xml", "Manual/m.txt"})
        EXPECT_FALSE(Exists(Dst(held))) << held;
    EXPECT_TRUE(fs::is_directory(Dst("protocol/DB")));
    EXPECT_TRUE(fs::is_directory(Dst("Manual"))); // made even though it is skipped
}

TEST(JobFileRule, OnlyANewerDestinationFileAsksAndNoKeepsIt) {
    struct Case {
        const char* what;
        std::optional<int> destinationHours;
        bool answer;
        bool asked;
        bool copied;
    };
    // Hours are relative to the source file's time. The rows that expect no question carry the
    // answer No and are copied all the same, so a question asked by mistake would show. In "same
    // time" both files are also three bytes long, yet the differing content is still replaced.
    const Case cases[] = {
        {"missing", std::nullopt, false, false, true},
        {"same time", 0, false, false, true},
        {"older", -5, false, false, true},
        {"newer, Yes", 5, true, true, true},
        {"newer, No", 5, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder package, target;
        Put(package / "SRC/Tavorin/Sub/f.txt", "new");
        if (c.destinationHours)
            Put(target / "Sub/f.txt", "old", *c.destinationHours);
        RecordingOwner owner;
        owner.answers = {c.answer};
        CInstallJob job = CInstallJob::ForDialog(owner, package.path());
        job.SetTarget(target.path(), TempFolder::Native("SRC/Tavorin"));

        EXPECT_EQ(job.InstallPackage(), 0);

        ASSERT_EQ(owner.questions.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(owner.questions[0].kind, kFileQuestion);
            EXPECT_EQ(owner.questions[0].path, target / "Sub/f.txt");
        }
        EXPECT_EQ(Contents(target / "Sub/f.txt"), c.copied ? "new" : "old");
        // The offset is read only when the file was not copied, which is the "newer, No" row, so
        // the empty optional of "missing" is never dereferenced.
        EXPECT_EQ(fs::last_write_time(target / "Sub/f.txt"), TimeAt(c.copied ? 0 : *c.destinationHours));
        EXPECT_EQ(owner.steps, c.copied ? 1 : 0);
    }
}

// One Yes must not carry over to the next newer file. Both files lie in one folder and get
// different answers, and each has to be treated by its own.
TEST_F(JobTest, EveryNewerFileAsksAgain) {
    Put(Src("Sub/one.txt"), "new1");
    Put(Src("Sub/two.txt"), "new2");
    Put(Dst("Sub/one.txt"), "old1", 5);
    Put(Dst("Sub/two.txt"), "old2", 5);
    owner.answers = {true, false};

    EXPECT_EQ(Install(), 0);

    ASSERT_EQ(owner.questions.size(), 2u);
    // The first file asked about got Yes, the second No, whichever the listing gave first.
    const bool oneFirst = owner.questions[0].path == Dst("Sub/one.txt");
    // The listing order is not fixed, so the roles are taken from the first question. If two.txt
    // was asked about first, it got the Yes and one.txt must keep its old content.
    const std::string yes = oneFirst ? "Sub/one.txt" : "Sub/two.txt";
    const std::string no = oneFirst ? "Sub/two.txt" : "Sub/one.txt";
    ExpectQuestions({{kFileQuestion, Dst(yes)}, {kFileQuestion, Dst(no)}});
    // Only the first three characters are compared, because the digit after them depends on which
    // file came first.
    EXPECT_EQ(Contents(Dst(yes)).substr(0, 3), "new");
    EXPECT_EQ(Contents(Dst(no)).substr(0, 3), "old");
}

// A folder holding a .PAK named after it, in the package or in the target, is handled as a unit:
// one question about the folder replaces the questions about its files, and the answer covers
// everything below it.
TEST(JobPakFolder, IsAskedAboutOnceAndCopiedAsOneUnit) {
    struct Case {
        const char* what;
        bool pakInPackage;
        bool pakInTarget;
        bool targetFileNewer; // Lib/Drv/x.txt in the target is newer
        bool nestedUnitNewer; // only Lib/Drv/Inner (its own .PAK in the target) holds a newer file
        bool answer;
        bool asked;
        bool copied;
    };
    // The fourth row shows that a .PAK in the target alone makes the folder a unit. In the last,
    // the newer file lies in a nested folder that is a unit of its own in the target. It raises no
    // question for the outer folder and is overwritten with it, although the prepared answer is
    // No.
    const Case cases[] = {
        {"fresh unit", true, false, false, false, false, false, true},
        {"newer file, Yes", true, false, true, false, true, true, true},
        {"newer file, No", true, false, true, false, false, true, false},
        {".PAK only in the target, No", false, true, true, false, false, true, false},
        {"newer only in a nested unit", true, true, false, true, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder package, target;
        auto src = [&](const std::string& r) { return package / ("SRC/Tavorin/Lib/Drv/" + r); };
        auto dst = [&](const std::string& r) { return target / ("Lib/Drv/" + r); };
        if (c.pakInPackage)
            Put(src("Drv.PAK"), "pak");
        Put(src("x.txt"), "new x");
        Put(src("Inner/y.txt"), "new y");
        // Five hours older than the package's file, so the .PAK itself can never be the newer file
        // that raises the question.
        if (c.pakInTarget)
            Put(dst("Drv.PAK"), "old pak", -5);
        if (c.targetFileNewer)
            Put(dst("x.txt"), "old x", 5);
        if (c.nestedUnitNewer) {
            Put(dst("Inner/Inner.PAK"), "inner", -5);
            Put(dst("Inner/y.txt"), "old y", 5);
        }
        RecordingOwner owner;
        owner.answers = {c.answer};
        CInstallJob job = CInstallJob::ForDialog(owner, package.path());
        job.SetTarget(target.path(), TempFolder::Native("SRC/Tavorin"));

        EXPECT_EQ(job.InstallPackage(), 0);

        ASSERT_EQ(owner.questions.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(owner.questions[0].kind, kFolderQuestion);
            EXPECT_EQ(owner.questions[0].path, target / "Lib/Drv");
        }
        EXPECT_TRUE(fs::is_directory(target / "Lib/Drv"));
        // Once approved, newer files under the unit are overwritten without questions.
        EXPECT_EQ(Contents(dst("x.txt")), c.copied ? "new x" : (c.targetFileNewer ? "old x" : "<missing>"));
        // In the rows answered No, Inner never existed in the target, so its file must still be
        // missing. That shows the No reaches the subfolders too.
        EXPECT_EQ(Contents(dst("Inner/y.txt")), c.copied ? "new y" : "<missing>");
    }
}

TEST_F(JobTest, DeclinedProtocolFolderStillAsksForEachUnitInIt) {
    // Protocol holds a newer loose file, which raises the first question. Unit A holds a newer
    // file of its own, while unit B is not in the target at all.
    Put(Src("Protocol/p.txt"), "new p");
    Put(Src("Protocol/Other/o.txt"), "new o");
    Put(Src("Protocol/A/A.PAK"), "pak a");
    Put(Src("Protocol/A/a.txt"), "new a");
    Put(Src("Protocol/B/B.PAK"), "pak b");
    Put(Src("Protocol/B/b.txt"), "new b");
    Put(Dst("Protocol/p.txt"), "old p", 5);
    Put(Dst("Protocol/A/A.PAK"), "old pak a", -5);
    Put(Dst("Protocol/A/a.txt"), "old a", 5);
    // No is for Protocol as a whole, Yes for unit A. B has nothing newer in the target and raises
    // no question, so the two answers are enough whichever unit the listing gives first.
    owner.answers = {false, true};

    EXPECT_EQ(Install(), 0);

    ExpectQuestions({{kFolderQuestion, Dst("Protocol")}, {kFolderQuestion, Dst("Protocol/A")}});
    // The No covers loose files and ordinary subfolders. Other/o.txt is left out although nothing
    // in the target stands against it, while its folder is still made.
    EXPECT_EQ(Contents(Dst("Protocol/p.txt")), "old p");
    EXPECT_FALSE(Exists(Dst("Protocol/Other/o.txt")));
    EXPECT_TRUE(fs::is_directory(Dst("Protocol/Other")));
    ExpectCopied("Protocol/A/a.txt");
    ExpectCopied("Protocol/B/b.txt");
    ExpectCopied("Protocol/B/B.PAK");
}

TEST(JobManualFolder, IsCopiedOnlyWhenAllowedAndTheTargetHasAManual) {
    struct Case {
        const char* what;
        const char* name;
        bool installManual;
        const char* targetManual; // a folder made below the target's manual folder, or null
        bool copied;
    };
    // Two conditions must hold together: the job allows the manual, and the target's manual folder
    // already has "device" or "ja/device" in it. A folder such as "en" does not count. The last
    // row spells the folder in capitals on both sides.
    const Case cases[] = {
        {"not allowed", "Manual", false, "device", false},
        {"no manual in the target", "Manual", true, nullptr, false},
        {"only an unrelated folder", "Manual", true, "en", false},
        {"device", "Manual", true, "device", true},
        {"ja/device", "Manual", true, "ja/device", true},
        {"name in other case", "MANUAL", true, "device", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder package, target;
        const std::string name = c.name;
        Put(package / ("SRC/Tavorin/" + name + "/m.txt"), "manual");
        Put(package / ("SRC/Tavorin/" + name + "/PlcInfo.xml"), "db");
        Put(package / ("SRC/Tavorin/" + name + "/Sub/PlcInfo.xml"), "db");
        // Made under the same spelling as in the package, so the last row also works where the
        // file system tells case apart.
        if (c.targetManual)
            fs::create_directories(target / (name + "/" + c.targetManual));
        RecordingOwner owner;
        CInstallJob job = CInstallJob::ForDialog(owner, package.path());
        job.SetAllowDatabaseFile(false);
        job.SetInstallManual(c.installManual);
        job.SetTarget(target.path(), TempFolder::Native("SRC/Tavorin"));

        EXPECT_EQ(job.InstallPackage(), 0);

        EXPECT_TRUE(owner.questions.empty());
        // The manual folder exists in the target in every row, even in "no manual in the target",
        // where the test did not make it. Only its content depends on the conditions.
        EXPECT_TRUE(fs::is_directory(target / name));
        EXPECT_EQ(Exists(target / (name + "/m.txt")), c.copied);
        // The database file passes directly in an approved manual folder only.
        EXPECT_EQ(Exists(target / (name + "/PlcInfo.xml")), c.copied);
        // One level further down the database file is held back even in an approved manual.
        EXPECT_FALSE(Exists(target / (name + "/Sub/PlcInfo.xml")));
    }
}

TEST_F(JobTest, FailedCopyEndsOnlyItsOwnFolderInThePackageWalk) {
    for (const char* folder : {"A/", "B/", "C/"})
        for (const char* file : {"f1", "f2", "f3", "f4", "f5"})
            Put(Src(std::string(folder) + file), file);
    // Blocks one file in A and one in C and leaves B whole, which shows that the walk goes on
    // after a failed folder and can meet a second failure.
    BlockCopy(Dst("A/f3"));
    BlockCopy(Dst("C/f2"));

    // Two failed folders still give 3: results are combined with OR.
    EXPECT_EQ(Install(), kCopyFailed);

    int copied = 0;
    for (const std::string folder : {"A", "B", "C"}) {
        const std::string blocked = folder == "A" ? "f3" : folder == "C" ? "f2" : "";
        bool failedBefore = false;
        // Files listed before the blocked one must be there, and those after it must not. If the
        // listing were in name order, A would give f1 and f2, B all five files and C only f1,
        // which makes 8 steps. The blocked name itself is not checked.
        for (const auto& name : ListingOrder(Src(folder) + platform::Separator())) {
            if (name == blocked) {
                failedBefore = true;
                continue;
            }
            SCOPED_TRACE(folder + "/" + name);
            EXPECT_EQ(Exists(Dst(folder + "/" + name)), !failedBefore);
            copied += failedBefore ? 0 : 1;
        }
    }
    EXPECT_EQ(owner.steps, copied);
}

// The counterpart of the package walk above: in CopyAll a single failure ends the whole copy,
// including folders not yet visited.
TEST_F(JobTest, CopyTreeStopsEverythingAtTheFirstFailure) {
    for (const char* file : {"top1", "top2", "A/a1", "A/a2", "A/Deep/d1", "B/b1", "B/b2", "C/c1"})
        Put(Src(file), file);
    BlockCopy(Dst("B/b1"));

    CInstallJob job = CInstallJob::ForFolder(package.path(), target.path(), true);
    EXPECT_EQ(job.CopyAll(), kCopyFailed);

    std::vector<std::string> order;
    // The expected cut depends on the listing, so the order is worked out from the source tree. If
    // it were A, B, C, top1, top2, the three files below A would be copied and all those after
    // B/b1 would be missing.
    DepthFirstFiles(Src(""), "", order);
    bool failed = false;
    for (const auto& file : order) {
        if (file == "B/b1") {
            failed = true;
            continue;
        }
        EXPECT_EQ(Exists(Dst(file)), !failed) << file;
    }
}

TEST(JobCopyAll, OverwritesWithoutQuestionsAndHoldsBackTheDatabaseFileUnlessAllowed) {
    for (const bool allow : {false, true}) {
        SCOPED_TRACE(allow);
        TempFolder package, target;
        // Two real database files, one deep and one at the top in capitals, next to two names that
        // only resemble it. The whole name has to match, so the .bak file and PlcInfo2.xml are
        // copied in both passes.
        Put(package / "SRC/Tavorin/Protocol/DB/PlcInfo.xml", "db");
        Put(package / "SRC/Tavorin/PLCINFO.XML", "db");
        Put(package / "SRC/Tavorin/PlcInfo.xml.bak", "not the database");
        Put(package / "SRC/Tavorin/PlcInfo2.xml", "not the database");
        Put(package / "SRC/Tavorin/Protocol/newer.txt", "new", 1);
        // Eight hours newer than the source, which would raise a question in the dialog's job.
        // ForFolder takes no owner to ask, and the file is simply replaced.
        Put(target / "Protocol/newer.txt", "old", 9);

        CInstallJob job = CInstallJob::ForFolder(package.path(), target.path(), allow);
        EXPECT_EQ(job.CopyAll(), 0);

        EXPECT_EQ(Contents(target / "Protocol/newer.txt"), "new");
        EXPECT_EQ(fs::last_write_time(target / "Protocol/newer.txt"), TimeAt(1));
        EXPECT_TRUE(Exists(target / "PlcInfo.xml.bak"));
        EXPECT_TRUE(Exists(target / "PlcInfo2.xml"));
        EXPECT_EQ(Exists(target / "Protocol/DB/PlcInfo.xml"), allow);
        EXPECT_EQ(Exists(target / "PLCINFO.XML"), allow);
    }
}

// A missing source counts as nothing to do and gives 0 from both walks. A target whose parent is
// missing too is a failure, and no part of its path is created.
TEST_F(JobTest, MissingSourceCopiesNothingAndMissingTargetFails) {
    CInstallJob noSource = CInstallJob::ForFolder(package.path(), target.path(), true);
    EXPECT_EQ(noSource.CopyAll(), 0);
    EXPECT_EQ(noSource.InstallPackage(), 0);
    EXPECT_TRUE(ListingOrder(target.path()).empty());

    Put(Src("Sub/f.txt"), "f");
    CInstallJob noTarget = CInstallJob::ForFolder(package.path(), target / "missing/deeper", true);
    EXPECT_EQ(noTarget.CopyAll(), kCopyFailed);
    EXPECT_FALSE(Exists(target / "missing"));
}

TEST_F(JobTest, EmptySourceFolderWalksTheWholePackageFolder) {
    Put(package / "Install.INI", "[Install]");
    Put(Src("f.txt"), "f");
    CInstallJob job = CInstallJob::ForDialog(owner, package.path());
    job.SetTarget(target.path(), "");

    EXPECT_EQ(job.InstallPackage(), 0);

    EXPECT_EQ(Contents(target / "Install.INI"), "[Install]");
    EXPECT_EQ(Contents(target / "SRC/Tavorin/f.txt"), "f");
}

TEST(JobPakFile, ProbeIsTheFolderBaseNameWithPak) {
    struct Case {
        const char* folder;
        const char* file;
        bool found;
    };
    // The name must be exactly the base name plus .PAK. For "Drv.old" that is Drv.PAK, and
    // Drv.old.PAK does not count. The null row stands for an existing but empty folder.
    const Case cases[] = {
        {"ABC", "ABC.PAK", true},
        {"Drv.old", "Drv.PAK", true}, // the part after the last dot is not
                                      // the base name
        {"Drv.old", "Drv.old.PAK", false},
        {"ABC", "ABC.PAK.txt", false},
        {"ABC", "Other.PAK", false},
        {"ABC", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " / " + (c.file ? c.file : "-"));
        TempFolder root;
        fs::create_directories(root / c.folder);
        if (c.file)
            Put(root / (std::string(c.folder) + "/" + c.file), "pak");
        // Static, so it needs no job, and it takes the folder without a trailing separator.
        EXPECT_EQ(CInstallJob::HasPakFile(root / c.folder), c.found);
    }
}

TEST(EngineCountFiles, CountsEveryFileAtEveryDepth) {
    TempFolder root;
    for (const char* file : {"a", ".hidden", "PlcInfo.xml", "Sub/b", "Sub/Deep/c", "Protocol/Drv/Drv.PAK"})
        Put(root / file, "x");
    fs::create_directories(root / "Empty");

    // Only files are counted, so Empty adds nothing. Hidden files and the database file count too,
    // although a copy may hold the latter back. A missing folder gives 0 instead of an error.
    EXPECT_EQ(CountFiles(root.path()), 6);
    EXPECT_EQ(CountFiles(root / "Sub"), 2); // without a trailing separator
    EXPECT_EQ(CountFiles(root / "missing"), 0);
}

// Every decision goes into the job's record and, with the run log on, is a
// line of its own: a No keeps the newer file, a fresh file is copied, an
// identical file is left alone, the database file is held back.
TEST_F(JobTest, RecordAndRunLogHoldEveryFileDecision) {
    // Times are in hours around the source's default of 0. asked.txt is newer in the target,
    // older.txt is older there, and same.txt has equal time and content on both sides.
    Put(Src("asked.txt"), "new", 0);
    Put(Dst("asked.txt"), "newer", 5);
    Put(Src("fresh.txt"), "fresh");
    Put(Src("same.txt"), "same", -1);
    Put(Dst("same.txt"), "same", -1);
    Put(Src("older.txt"), "new", 0);
    Put(Dst("older.txt"), "old", -1);
    Put(Src("Protocol/DB/PlcInfo.xml"), "<db/>");
    // One answer is enough, because asked.txt is the only file that is newer in the target.
    owner.answers = {false};
    TempFolder logs;
    // The log's path is read from the environment when it is opened, so the variable has to be set
    // first.
    ScopedEnv env("QUARNEL_LOG", logs / "run.log");
    ASSERT_TRUE(runlog::OpenFromEnvironment());

    TargetRecord record;
    CInstallJob job = CInstallJob::ForDialog(owner, package.path());
    job.SetAllowDatabaseFile(false);
    // The job is given a pointer, so `record` is declared before it and outlives it.
    job.SetRecord(&record);
    job.SetTarget(target.path(), TempFolder::Native("SRC/Tavorin"));
    EXPECT_EQ(job.InstallPackage(), 0);
    runlog::Close();

    // Keyed by the source path relative to SRC/Tavorin, so the comparison does not depend on the
    // order of the listing.
    std::map<std::string, std::pair<FileResult, DestinationWas>> decided;
    for (const FileRecord& file : record.files) {
        EXPECT_EQ(file.destination.substr(0, target.path().size()), target.path());
        decided[file.source.substr(Src("").size())] = {file.result, file.destinationWas};
    }
    const std::map<std::string, std::pair<FileResult, DestinationWas>> expected = {
        {"asked.txt", {FileResult::Kept, DestinationWas::Newer}},
        {"fresh.txt", {FileResult::Copied, DestinationWas::Absent}},
        {"same.txt", {FileResult::Same, DestinationWas::Same}},
        {"older.txt", {FileResult::Copied, DestinationWas::Older}},
        {TempFolder::Native("Protocol/DB/PlcInfo.xml"), {FileResult::HeldBack, DestinationWas::Absent}},
    };
    EXPECT_EQ(decided, expected);
    // The map would merge two records of the same file, and comparing the counts catches such a
    // duplicate.
    EXPECT_EQ(record.files.size(), expected.size());
    // No folder was asked about as a whole in this run, so the record has only file entries.
    EXPECT_TRUE(record.folders.empty());
    // A file left alone as identical still counts as a step, whereas a kept or held back one does
    // not.
    EXPECT_EQ(owner.steps, 3); // copied twice, one left alone as the same

    // One "copy" line per decision, in the order of the record.
    std::vector<std::string> logged;
    std::istringstream lines(Contents(logs / "run.log"));
    for (std::string line; std::getline(lines, line);)
        if (line.find("\"event\":\"copy\"") != std::string::npos)
            logged.push_back(line);
    // The loop below pairs each line with the record at the same index, so both must have the same
    // length.
    ASSERT_EQ(logged.size(), record.files.size());
    // The path is looked up in its JSON form, because a backslash in a Windows path is escaped in
    // the log.
    for (std::size_t i = 0; i < logged.size(); ++i)
        EXPECT_NE(logged[i].find(JsonString(record.files[i].destination)), std::string::npos) << logged[i];
}
