// The shared simulator data folder and the copy into it.
#include <random>

#include <gtest/gtest.h>

#include "engine/TreeFixtures.h"
#include "installer/engine/InstallJob.h"
#include "installer/engine/ShareFolder.h"
#include "platform/Paths.h"
#include "platform/Shell.h"

using namespace treefixtures;
using testsupport::ScopedEnv;
using testsupport::TempFolder;

namespace {

// The common folders point into temporary folders where the platform takes
// them from the environment; elsewhere they are the system's own, and the test
// works in a product folder of its own name there, removed afterwards.
class ShareTest : public ::testing::Test {
protected:
    // Only the special folders are made here. The product folder is left to each test, because its
    // absence is a case of its own.
    ShareTest()
        : documentsEnv("QUARNEL_COMMON_DOCUMENTS", documents.path() + "docs"),
          appDataEnv("QUARNEL_COMMON_APPDATA", appData.path() + "data"),
          product("QuarnelTest" + std::to_string(std::random_device()())) {
        fs::create_directories(documents.path() + "docs");
        fs::create_directories(appData.path() + "data");
    }
    ~ShareTest() override {
        std::error_code ec;
        for (auto which :
             {platform::SpecialFolder::CommonDocuments, platform::SpecialFolder::CommonAppData}) {
            const std::string special = platform::SpecialFolderPath(which);
            // An empty answer joined with the product name would be a relative path, and the
            // removal would then act on the working directory.
            if (!special.empty())
                fs::remove_all(fs::path(special) / product, ec);
        }
    }

    static std::string Special(platform::SpecialFolder which) { return platform::SpecialFolderPath(which); }
    std::string ProductFolder() const {
        return Special(platform::SpecialFolder::CommonDocuments) + sep + product;
    }

    const char sep = platform::Separator();
    // Declared before the variables that hold their paths, and so destroyed after them.
    TempFolder documents, appData, package;
    ScopedEnv documentsEnv, appDataEnv;
    std::string product;
};

} // namespace

// The match is on the exact text, case included. Any other text that is not empty is accepted too,
// but selects the common documents: csidl_common_appdata returns true and still gives that folder.
TEST_F(ShareTest, ShareFolderValueSelectsTheSpecialFolderExactly) {
    using platform::SpecialFolder;
    struct Case {
        const char* value;
        SpecialFolder expected;
    };
    for (const Case c :
         {Case{"CSIDL_COMMON_APPDATA", SpecialFolder::CommonAppData},
          Case{"CSIDL_COMMON_DOCUMENTS", SpecialFolder::CommonDocuments},
          Case{"csidl_common_appdata", SpecialFolder::CommonDocuments},
          Case{"anything", SpecialFolder::CommonDocuments}, Case{"", SpecialFolder::CommonDocuments}}) {
        SCOPED_TRACE(c.value);
        CShareFolder share(package.path());
        // Only the empty text is refused. The expected folder then comes from the default of a new
        // object, which is also the common documents.
        EXPECT_EQ(share.SetShareFolder(c.value), c.value[0] != '\0');
        EXPECT_TRUE(share.SetShareSubfolder("Tavorin"));
        EXPECT_EQ(share.SimulatorFolder(), Special(c.expected) + sep + "Tavorin" + sep + "Simulator" + sep);
    }
    // If both special folders were the same, the loop above could not tell a right choice from a
    // wrong one.
    ASSERT_NE(Special(SpecialFolder::CommonAppData), Special(SpecialFolder::CommonDocuments));
}

TEST_F(ShareTest, SettersRefuseAnEmptyTextAndKeepTheOldValue) {
    CShareFolder share(package.path());
    // With no subfolder set, its place stays empty between two separators. The path is still
    // built, so a caller gets no sign here that the subfolder is missing.
    EXPECT_EQ(share.SimulatorFolder(),
              Special(platform::SpecialFolder::CommonDocuments) + sep + sep + "Simulator" + sep);
    ASSERT_TRUE(share.SetShareFolder("CSIDL_COMMON_APPDATA"));
    ASSERT_TRUE(share.SetShareSubfolder("Product"));
    EXPECT_FALSE(share.SetShareFolder(""));
    EXPECT_FALSE(share.SetShareSubfolder(""));
    EXPECT_EQ(share.SimulatorFolder(),
              Special(platform::SpecialFolder::CommonAppData) + sep + "Product" + sep + "Simulator" + sep);
}

TEST_F(ShareTest, SimulatorDataIsCopiedWholeWithOverwrite) {
    Put(package / "SRC/Simulator/ZORVA/device.sim", "sim", 0);
    // The install job holds back a file of this name as the database file; in the simulator data
    // it is copied like any other.
    Put(package / "SRC/Simulator/PlcInfo.xml", "db", 0);
    Put(package / "SRC/Simulator/newer.dat", "package", 0);
    fs::create_directories(ProductFolder());
    const std::string simulator = ProductFolder() + sep + "Simulator" + sep;
    // Dated ten hours after the package's file, so a copy that spared newer files would leave
    // "shared" here.
    Put(simulator + "newer.dat", "shared", 10);
    CShareFolder share(package.path());
    // No share folder is set, so the default applies, the common documents, which is where
    // ProductFolder() looks.
    share.SetShareSubfolder(product);

    EXPECT_EQ(share.CopySimulatorData(), 0);

    EXPECT_EQ(Contents(simulator + "ZORVA" + sep + "device.sim"), "sim");
    EXPECT_EQ(Contents(simulator + "PlcInfo.xml"), "db");
    EXPECT_EQ(Contents(simulator + "newer.dat"), "package");
}

// The copy may create Simulator and what lies below it, but not the product folder itself: if that
// is missing, nothing is made.
TEST_F(ShareTest, MissingProductFolderFailsTheCopyAndCreatesNothing) {
    Put(package / "SRC/Simulator/device.sim", "sim");
    CShareFolder share(package.path());
    share.SetShareSubfolder(product);

    EXPECT_EQ(share.CopySimulatorData(), kCopyFailed);
    EXPECT_FALSE(Exists(ProductFolder()));
}

TEST_F(ShareTest, PackageWithoutSimulatorDataCopiesNothing) {
    // With the product folder in place, its absence cannot be what decides the result: a package
    // without simulator data counts as success, not as a failed copy.
    fs::create_directories(ProductFolder());
    CShareFolder share(package.path());
    share.SetShareSubfolder(product);

    EXPECT_EQ(share.CopySimulatorData(), 0);
    EXPECT_TRUE(ListingOrder(ProductFolder() + sep + "Simulator" + sep).empty());
}

TEST_F(ShareTest, LinkBelowTheSharedFolderFailsTheCopyAndNothingIsWrittenThroughIt) {
    // Every user may write into the shared folder; a link planted there must
    // not carry an administrator's copy anywhere else.
    struct Case {
        const char* what;
        const char* link; // below the product folder ("" for the product folder itself)
        bool linksAFolder;
    };
    const Case cases[] = {
        {"the product folder", "", true},
        {"the Simulator folder", "Simulator", true},
        {"a folder the copy enters", "Simulator/ZORVA", true},
        {"a file the copy replaces", "Simulator/newer.dat", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder elsewhere;
        const std::string victim = elsewhere / "victim.dat";
        Put(victim, "someone else's data");
        Put(package / "SRC/Simulator/ZORVA/device.sim", "sim");
        Put(package / "SRC/Simulator/newer.dat", "package");
        // For "" the link takes the place of the product folder itself; otherwise it lies below
        // it, in native separators.
        const std::string link = ProductFolder() + (*c.link ? sep + TempFolder::Native(c.link) : "");
        // Makes real folders down to the link's parent, so the link is the last part of the path.
        // For Simulator/ZORVA, both the product folder and Simulator are real.
        fs::create_directories(fs::path(link).parent_path());
        std::error_code ec;
        // Windows tells links to folders from links to files, so the kind has to match what the
        // link points to.
        if (c.linksAFolder)
            fs::create_directory_symlink(elsewhere.path(), link, ec);
        else
            fs::create_symlink(victim, link, ec);
        if (ec)
            GTEST_SKIP() << "this system cannot make symbolic links: " << ec.message();
        CShareFolder share(package.path());
        share.SetShareSubfolder(product);

        EXPECT_EQ(share.CopySimulatorData(), kCopyFailed);

        // A copy that went through a folder link would add files here; one that went through the
        // file link would change the victim's bytes, which the next check catches.
        EXPECT_EQ(ListingOrder(elsewhere.path()), std::vector<std::string>{"victim.dat"});
        EXPECT_EQ(Contents(victim), "someone else's data");
        // Removes a link itself, not what it points to. The next case needs a clean start: after
        // the first one the product folder is a link, and new folders would be made through it.
        fs::remove_all(ProductFolder(), ec);
    }
}

TEST_F(ShareTest, SharedFolderThatIsItselfALinkIsFollowed) {
    // The special folder is the system's own choice; only what lies below it
    // is guarded. (Windows takes the folder from the system, not from the
    // environment.)
    if (platform::Separator() != '/')
        GTEST_SKIP() << "the special folder cannot be pointed elsewhere here";
    TempFolder real;
    // The product folder is a real one behind the link, so the special folder is the one link on
    // the way.
    fs::create_directories(real / product);
    const std::string special = documents.path() + "linked";
    std::error_code ec;
    fs::create_directory_symlink(real.path(), special, ec);
    if (ec)
        GTEST_SKIP() << "this system cannot make symbolic links: " << ec.message();
    // Overrides the fixture's value until the test ends, and is set before the share object
    // exists.
    ScopedEnv linked("QUARNEL_COMMON_DOCUMENTS", special);
    Put(package / "SRC/Simulator/device.sim", "sim");
    CShareFolder share(package.path());
    share.SetShareSubfolder(product);

    EXPECT_EQ(share.CopySimulatorData(), 0);
    // Read through the real folder, not the link, to show where the data ended up.
    EXPECT_EQ(Contents(real / (product + "/Simulator/device.sim")), "sim");
}
