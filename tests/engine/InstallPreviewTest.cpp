// The dry run's verdict against the real install: for each fixture the
// target is made twice, one is previewed and the other installed, and the
// preview must have told what the install then did (the files it wrote,
// whether it failed), while the previewed target stays as it was.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/TreeFixtures.h"
#include "installer/engine/InstallPreview.h"
#include "installer/engine/InstallTarget.h"
#include "installer/engine/JobOwner.h"

using namespace treefixtures;
using testsupport::TempFolder;

namespace {

using Verdict = TargetPreview::Verdict;

struct Fixture {
    std::function<void(const TempFolder& package)> package; // beside SRC/V1/Protocol/ZORVA/ZORVA.dlm
    std::function<void(const TempFolder& target)> target;
    bool overwriteNewer = false;
};

struct Case {
    const char* what;
    Fixture fixture;
    Verdict verdict;
    int files; // the files the install writes
};

void Nothing(const TempFolder&) {}

InstallRequest Request(const TempFolder& package, const TempFolder& target) {
    InstallRequest request;
    request.displayName = "Editor";
    request.packageFolder = package.path();
    request.installFolder = target.path();
    request.sourceFolder = TempFolder::Native("SRC/V1");
    return request;
}

void MakePackage(const TempFolder& package, const Fixture& fixture) {
    Put(package / "Install.INI", "[Install]\n");
    Put(package / "SRC/V1/Protocol/ZORVA/ZORVA.dlm", "driver", 0);
    Put(package / "SRC/V1/readme.txt", "read me", 0);
    fixture.package(package);
}

int Copied(const TargetRecord& record) {
    int copied = 0;
    for (const FileRecord& file : record.files)
        copied += file.result == FileResult::Copied;
    return copied;
}

// Every path below `folder` with its size and time: what a preview must leave alone.
std::vector<std::string> State(const std::string& folder) {
    std::vector<std::string> state;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::string line = fs::relative(it->path(), folder).generic_string();
        if (it->is_regular_file())
            line += " " + std::to_string(it->file_size()) + " " +
                    std::to_string(fs::last_write_time(it->path()).time_since_epoch().count());
        state.push_back(line);
    }
    std::sort(state.begin(), state.end());
    return state;
}

} // namespace

TEST(InstallPreview, TellsWhatTheInstallThenDoes) {
    const Case cases[] = {
        {"a copy without the driver", {Nothing, Nothing}, Verdict::WouldChange, 2},
        {"an older driver",
         {Nothing, [](const TempFolder& t) { Put(t / "Protocol/ZORVA/ZORVA.dlm", "old driver", -5); }},
         Verdict::WouldChange,
         2},
        {"a newer readme is kept (No to the question)",
         {Nothing, [](const TempFolder& t) { Put(t / "readme.txt", "mine", 5); }},
         Verdict::WouldChange,
         1},
        {"a newer readme is replaced with --overwrite-newer",
         {Nothing, [](const TempFolder& t) { Put(t / "readme.txt", "mine", 5); }, true},
         Verdict::WouldChange,
         2},
        {"a newer file in Protocol keeps the whole unit",
         {[](const TempFolder& p) { Put(p / "SRC/V1/Protocol/ZORVA/ZORVA.xml", "settings"); },
          [](const TempFolder& t) { Put(t / "Protocol/ZORVA/ZORVA.xml", "mine", 5); }},
         Verdict::WouldChange,
         1},
        {"a .PAK unit with a newer file is kept whole",
         {[](const TempFolder& p) {
              Put(p / "SRC/V1/Units/U1/U1.PAK", "unit");
              Put(p / "SRC/V1/Units/U1/part.bin", "part");
          },
          [](const TempFolder& t) { Put(t / "Units/U1/part.bin", "mine", 5); }},
         Verdict::WouldChange,
         2},
        {"the database file is held back",
         {[](const TempFolder& p) { Put(p / "SRC/V1/Data/PlcInfo.xml", "db"); }, Nothing},
         Verdict::WouldChange,
         2},
        {"a read-only older file fails",
         {Nothing,
          [](const TempFolder& t) {
              Put(t / "readme.txt", "old", -5);
              fs::permissions(t / "readme.txt", fs::perms::owner_read | fs::perms::group_read);
          }},
         Verdict::WouldFail,
         -1},
        {"a folder where the package has a file fails",
         {Nothing, [](const TempFolder& t) { fs::create_directories(t / "readme.txt/x"); }},
         Verdict::WouldFail,
         -1},
        {"a file where the package has a folder fails",
         {Nothing, [](const TempFolder& t) { Put(t / "Protocol", "a file"); }},
         Verdict::WouldFail,
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder package, previewed, installed;
        MakePackage(package, c.fixture);
        c.fixture.target(previewed);
        c.fixture.target(installed);
        const auto before = State(previewed.path());

        const TargetPreview preview = PreviewTarget(Request(package, previewed), c.fixture.overwriteNewer);
        FixedAnswerOwner owner(c.fixture.overwriteNewer);
        const TargetRecord record = InstallTarget(Request(package, installed), owner);

        EXPECT_EQ(State(previewed.path()), before) << "the preview changed the target";
        EXPECT_EQ(preview.verdict, c.verdict) << preview.why;
        EXPECT_EQ(record.status == TargetStatus::CopyFailed, c.verdict == Verdict::WouldFail);
        if (c.verdict == Verdict::WouldFail) {
            EXPECT_FALSE(preview.why.empty());
        } else {
            EXPECT_EQ(preview.files, c.files);
            EXPECT_EQ(Copied(record), c.files);
        }

        // After the install, a preview of the installed copy finds nothing to do.
        if (c.verdict != Verdict::WouldFail) {
            const TargetPreview again = PreviewTarget(Request(package, installed), c.fixture.overwriteNewer);
            EXPECT_EQ(again.verdict, Verdict::UpToDate) << again.why;
            EXPECT_EQ(again.files, 0);
        }
    }
}

TEST(InstallPreview, TheRefusalsOfTheInstallFailItToo) {
    TempFolder package, target;
    MakePackage(package, {Nothing, Nothing});
    struct Refused {
        const char* what;
        std::function<void(InstallRequest&)> change;
    };
    const Refused cases[] = {
        {"no source folder for the version", [](InstallRequest& r) { r.sourceFolder.clear(); }},
        {"no install folder", [](InstallRequest& r) { r.installFolder.clear(); }},
        {"a missing install folder", [&](InstallRequest& r) { r.installFolder = target / "missing"; }},
        {"a missing source folder", [](InstallRequest& r) { r.sourceFolder = TempFolder::Native("SRC/V9"); }},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.what);
        InstallRequest request = Request(package, target);
        c.change(request);
        const TargetPreview preview = PreviewTarget(request, false);
        EXPECT_EQ(preview.verdict, Verdict::WouldFail);
        EXPECT_EQ(preview.why, InstallRefusal(request));
    }
}
