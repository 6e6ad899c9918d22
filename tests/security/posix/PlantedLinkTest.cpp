// Links that an ordinary user (nobody) plants in a folder of an editor's
// install folder that is open to them, against a run as root: a link to a
// folder is followed only when only root could have made it, any other fails
// that target's copy with nothing written through it; the marker and the
// clean-up of stale temporary files never act through such a link.
#include <algorithm>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "engine/TreeFixtures.h"
#include "installer/engine/InstallTarget.h"
#include "installer/engine/JobOwner.h"
#include "installer/engine/ShareFolder.h"
#include "startup/ProgramPackage.h"
#include "support/Fixtures.h"
#include "support/RunProgram.h"
#include "support/posix/OtherUser.h"

namespace {

namespace fs = std::filesystem;
using treefixtures::Contents;
using treefixtures::Exists;
using treefixtures::Put;

const char* const kXml = "<driver name=\"ZORVA\"/>";

// A package of a driver and a text, and an empty target beside a folder of
// root's alone ("root-only", 0700) that holds a file of root's.
struct PlantFixture : treefixtures::ProgramPackage {
    PlantFixture() : ProgramPackage("Editor 5") {
        Put(package / "SRC/Tavorin/Protocol/ZORVA/ZORVA.xml", kXml, -2);
        Put(package / "SRC/Tavorin/Protocol/ZORVA/ZORVA.dlm", std::string(300, 'D'), -2);
        Put(package / "SRC/Tavorin/readme.txt", "read me", -2);
        fs::create_directories(target + "/Protocol");
        Put(RootOnly("ZORVA.xml"), "root's own bytes", -10);
        chmod(RootOnly("").c_str(), 0700);
    }

    std::string RootOnly(const std::string& name) const { return targets / ("root-only/" + name); }

    // The names in the root-only folder.
    std::vector<std::string> RootOnlyNames() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(RootOnly("")))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // The /p run; its standard error in `errors`.
    int Install(std::string& errors) const {
        const std::string file = targets / "stderr.txt";
        const int code = testsupport::RunProgram(
            "/bin/sh", {"-c", "exec \"$0\" \"$1\" 2>\"$2\"", program, "/p" + target, file}, targets.path());
        errors = Contents(file);
        fs::remove(file);
        return code;
    }

    // As nobody: `ln -s to link`.
    bool PlantLink(const std::string& to, const std::string& link) const {
        return testsupport::RunAsNobody({"/bin/ln", "-s", to, link}) == 0;
    }
};

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

} // namespace

TEST(PlantedLinks, AFolderLinkOnlyRootCouldHaveMadeIsFollowedAnyOtherFailsTheCopy) {
    if (!testsupport::CanRunAsOtherUser())
        GTEST_SKIP() << "needs root and setpriv";
    struct Case {
        const char* what;
        // Sets the case up in the fixture; false when it could not be.
        bool (*plant)(const PlantFixture&);
        bool followed;
        const char* why; // part of the reason on standard error for a link not followed
    };
    const Case cases[] = {
        {"nobody's link in a folder open to everyone",
         [](const PlantFixture& f) {
             return chmod((f.target + "/Protocol").c_str(), 0777) == 0 &&
                    f.PlantLink(f.RootOnly(""), f.target + "/Protocol/ZORVA");
         },
         false, "belongs to nobody"},
        {"nobody's link in a folder that nobody's group may write",
         [](const PlantFixture& f) {
             return chown((f.target + "/Protocol").c_str(), 0, testsupport::kNobodyGid) == 0 &&
                    chmod((f.target + "/Protocol").c_str(), 0775) == 0 &&
                    f.PlantLink(f.RootOnly(""), f.target + "/Protocol/ZORVA");
         },
         false, "belongs to nobody"},
        {"root's link in a folder that everyone may write",
         [](const PlantFixture& f) {
             return chmod((f.target + "/Protocol").c_str(), 0777) == 0 &&
                    symlink(f.RootOnly("").c_str(), (f.target + "/Protocol/ZORVA").c_str()) == 0;
         },
         false, "can be written by every user"},
        {"root's link in root's folder, to a folder behind one that everyone may write",
         [](const PlantFixture& f) {
             const std::string open = f.targets / "open";
             fs::create_directories(open + "/ZORVA");
             return chmod(open.c_str(), 0777) == 0 &&
                    symlink((open + "/ZORVA").c_str(), (f.target + "/Protocol/ZORVA").c_str()) == 0;
         },
         false, "can be written by every user"},
        {"root's link in root's folder, to root's folder",
         [](const PlantFixture& f) {
             return symlink(f.RootOnly("").c_str(), (f.target + "/Protocol/ZORVA").c_str()) == 0;
         },
         true, ""},
        {"root's relative link in root's folder, to root's folder",
         [](const PlantFixture&) { return symlink("../../root-only", "Editor 5/Protocol/ZORVA") == 0; }, true,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlantFixture f;
        const std::string saved = fs::current_path();
        fs::current_path(f.targets.path());
        const bool planted = c.plant(f);
        fs::current_path(saved);
        ASSERT_TRUE(planted);

        std::string errors;
        const int code = f.Install(errors);

        if (c.followed) {
            EXPECT_EQ(code, 0) << errors;
            EXPECT_EQ(Contents(f.RootOnly("ZORVA.xml")), kXml);
            EXPECT_EQ(f.RootOnlyNames(), (std::vector<std::string>{"ZORVA.dlm", "ZORVA.xml"}));
            EXPECT_TRUE(Exists(f.Marker()));
        } else {
            EXPECT_EQ(code, 3);
            EXPECT_TRUE(Contains(errors, f.target + "/Protocol/ZORVA")) << errors;
            EXPECT_TRUE(Contains(errors, "symbolic link that another user could have made")) << errors;
            EXPECT_TRUE(Contains(errors, c.why)) << errors;
            // Nothing was written through the link; nothing beside the file of root's.
            EXPECT_EQ(Contents(f.RootOnly("ZORVA.xml")), "root's own bytes");
            EXPECT_EQ(f.RootOnlyNames(), std::vector<std::string>{"ZORVA.xml"});
            EXPECT_FALSE(Exists(f.Marker()));
        }
    }
}

TEST(PlantedLinks, AProtocolLinkNeverMovesTheMarkerOrTheCleanUpElsewhere) {
    if (!testsupport::CanRunAsOtherUser())
        GTEST_SKIP() << "needs root and setpriv";
    PlantFixture f;
    // The root-only folder looks like a Protocol folder after a good run,
    // with a temporary file that a killed copy would have left.
    Put(f.RootOnly("ProtocolInstaller.txt"), "root's marker");
    Put(f.RootOnly(".quarnel-copy-abc123"), "root's other file");
    fs::remove(f.target + "/Protocol");
    ASSERT_EQ(chmod(f.target.c_str(), 0777), 0);
    ASSERT_TRUE(f.PlantLink(f.RootOnly(""), f.target + "/Protocol"));

    std::string errors;
    EXPECT_EQ(f.Install(errors), 3);

    EXPECT_TRUE(Contains(errors, "the old marker " + f.Marker() + " cannot be removed")) << errors;
    EXPECT_TRUE(Contains(errors, "symbolic link that another user could have made")) << errors;
    EXPECT_EQ(Contents(f.RootOnly("ProtocolInstaller.txt")), "root's marker");
    EXPECT_EQ(Contents(f.RootOnly(".quarnel-copy-abc123")), "root's other file");
    EXPECT_EQ(Contents(f.RootOnly("ZORVA.xml")), "root's own bytes");
    EXPECT_EQ(f.RootOnlyNames(),
              (std::vector<std::string>{".quarnel-copy-abc123", "ProtocolInstaller.txt", "ZORVA.xml"}));
    EXPECT_FALSE(Exists(f.Target("readme.txt"))); // nothing is copied when the marker cannot go
}

TEST(PlantedLinks, NobodysLinkAtADestinationFileIsReplacedNeverWrittenThrough) {
    if (!testsupport::CanRunAsOtherUser())
        GTEST_SKIP() << "needs root and setpriv";
    PlantFixture f;
    fs::create_directories(f.target + "/Protocol/ZORVA");
    ASSERT_EQ(chmod((f.target + "/Protocol/ZORVA").c_str(), 0777), 0);
    ASSERT_TRUE(f.PlantLink(f.RootOnly("ZORVA.xml"), f.target + "/Protocol/ZORVA/ZORVA.xml"));

    std::string errors;
    EXPECT_EQ(f.Install(errors), 0) << errors;

    struct stat st {};
    ASSERT_EQ(lstat(f.Target("Protocol/ZORVA/ZORVA.xml").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(Contents(f.Target("Protocol/ZORVA/ZORVA.xml")), kXml);
    EXPECT_EQ(Contents(f.RootOnly("ZORVA.xml")), "root's own bytes");
}

// The dialog's rules go through the same walk: the row's target fails
// (CopyFailed) and its record says which link and why.
TEST(PlantedLinks, TheDialogsCopyFailsTheRowWithTheReason) {
    if (!testsupport::CanRunAsOtherUser())
        GTEST_SKIP() << "needs root and setpriv";
    PlantFixture f;
    ASSERT_EQ(chmod((f.target + "/Protocol").c_str(), 0777), 0);
    ASSERT_TRUE(f.PlantLink(f.RootOnly(""), f.target + "/Protocol/ZORVA"));

    InstallRequest request;
    request.displayName = "Editor 5";
    request.packageFolder = f.package.path();
    request.installFolder = f.target;
    request.sourceFolder = "SRC/Tavorin";
    request.rules = InstallRequest::Rules::Package;
    FixedAnswerOwner owner(true);
    const TargetRecord record = InstallTarget(request, owner);

    EXPECT_EQ(record.status, TargetStatus::CopyFailed);
    const std::string reason = FailureReason(record);
    EXPECT_TRUE(Contains(reason, f.target + "/Protocol/ZORVA")) << reason;
    EXPECT_TRUE(Contains(reason, "symbolic link that another user could have made")) << reason;
    EXPECT_EQ(Contents(f.RootOnly("ZORVA.xml")), "root's own bytes");
    EXPECT_EQ(f.RootOnlyNames(), std::vector<std::string>{"ZORVA.xml"});
    // The rest of the tree was copied, and put back with the failure.
    EXPECT_EQ(record.restore, RestoreState::Restored);
    EXPECT_FALSE(Exists(f.Target("readme.txt")));
}

// The install folder is opened from the root of the file system: a link on
// the way, at the install folder itself or at a folder above it, is followed
// only when only root could have made it. Nobody's link in a folder open to
// them carries nothing into root's folder; the run fails before anything is
// written.
TEST(PlantedLinks, ALinkAtOrAboveTheInstallFolderIsFollowedOnlyWhenOnlyRootCouldHaveMadeIt) {
    if (!testsupport::CanRunAsOtherUser())
        GTEST_SKIP() << "needs root and setpriv";
    struct Case {
        const char* what;
        const char* folder; // the /p folder, below the fixture's folder of targets
        const char* link;   // the link, below the same folder, to root-only/
        bool nobodys;       // planted by nobody in a folder open to everyone, else root's in root's
    };
    const Case cases[] = {
        {"nobody's link is the install folder", "open/Editor", "open/Editor", true},
        {"nobody's link is a folder above it", "open/up/Editor", "open/up", true},
        {"root's link is the install folder", "mine/Editor", "mine/Editor", false},
        {"root's link is a folder above it", "mine/up/Editor", "mine/up", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlantFixture f;
        fs::create_directories(f.targets / "open");
        fs::create_directories(f.targets / "mine");
        ASSERT_EQ(chmod((f.targets / "open").c_str(), 0777), 0);
        const bool above = std::string(c.folder) != c.link;
        if (above)
            fs::create_directories(f.RootOnly("Editor"));
        const std::string to = f.RootOnly("");
        const std::string link = f.targets / c.link;
        ASSERT_TRUE(c.nobodys ? f.PlantLink(to, link) : symlink(to.c_str(), link.c_str()) == 0);
        const auto before = f.RootOnlyNames();

        const std::string file = f.targets / "stderr.txt";
        const int code = testsupport::RunProgram(
            "/bin/sh", {"-c", "exec \"$0\" \"$1\" 2>\"$2\"", f.program, "/p" + (f.targets / c.folder), file},
            f.targets.path());
        const std::string errors = Contents(file);

        const std::string installed = above ? f.RootOnly("Editor/readme.txt") : f.RootOnly("readme.txt");
        if (c.nobodys) {
            EXPECT_EQ(code, 3);
            EXPECT_TRUE(Contains(errors, "symbolic link that another user could have made")) << errors;
            EXPECT_TRUE(Contains(errors, "belongs to nobody")) << errors;
            EXPECT_EQ(f.RootOnlyNames(), before) << "nothing was written through the link";
            EXPECT_FALSE(Exists(installed));
        } else {
            EXPECT_EQ(code, 0) << errors;
            EXPECT_EQ(Contents(installed), "read me");
        }
    }
}

// The shared folder (QUARNEL_COMMON_DOCUMENTS) is opened the same way: a
// link that nobody planted above it is not followed and the simulator data
// goes nowhere; a link of root's in root's folder is.
TEST(PlantedLinks, ALinkAboveTheSharedFolderIsFollowedOnlyWhenOnlyRootCouldHaveMadeIt) {
    if (!testsupport::CanRunAsOtherUser())
        GTEST_SKIP() << "needs root and setpriv";
    for (const bool nobodys : {true, false}) {
        SCOPED_TRACE(nobodys ? "nobody's link in a folder open to everyone" : "root's link in root's folder");
        PlantFixture f;
        Put(f.package / "SRC/Simulator/device.sim", "sim");
        fs::create_directories(f.RootOnly("documents/Product"));
        fs::create_directories(f.targets / "open");
        ASSERT_EQ(chmod((f.targets / "open").c_str(), nobodys ? 0777 : 0755), 0);
        const std::string link = f.targets / "open/up";
        ASSERT_TRUE(nobodys ? f.PlantLink(f.RootOnly(""), link)
                            : symlink(f.RootOnly("").c_str(), link.c_str()) == 0);
        testsupport::ScopedEnv documents("QUARNEL_COMMON_DOCUMENTS", f.targets / "open/up/documents");
        CShareFolder share(f.package.path());
        share.SetShareSubfolder("Product");

        const int code = share.CopySimulatorData();

        if (nobodys) {
            EXPECT_EQ(code, 3);
            EXPECT_TRUE(fs::is_empty(f.RootOnly("documents/Product")));
        } else {
            EXPECT_EQ(code, 0);
            EXPECT_EQ(Contents(f.RootOnly("documents/Product/Simulator/device.sim")), "sim");
        }
    }
}
