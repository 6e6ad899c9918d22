// What the installer does with what it finds at a destination and with the
// permission bits of what it installs: a link is replaced, never written
// through; a FIFO or device is never opened; installed files carry the
// package's bits less the umask, never group or world writable for root.
#include <chrono>
#include <fcntl.h>
#include <future>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "FaultFixtures.h"
#include "platform/CompareFiles.h"
#include "platform/Files.h"

using namespace faults;
using treefixtures::Put;

namespace {

struct Fixture : FaultTest {
    void TestBody() override {}
};

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

// Sets the umask for the life of the object (children started meanwhile
// inherit it).
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : saved(umask(mask)) {}
    ~ScopedUmask() { umask(saved); }

private:
    mode_t saved;
};

} // namespace

TEST(DestinationLinks, LinkAtADestinationFileIsReplacedNeverWrittenThrough) {
    struct Case {
        const char* what;
        const char* pointsTo; // below the folder of targets; "" for a dangling link
    };
    for (const Case c : {Case{"link to a file of root's", "root-only.txt"}, Case{"dangling link", ""},
                         Case{"link to a folder", "elsewhere"}, Case{"link to a device", "/dev/null"}}) {
        SCOPED_TRACE(c.what);
        Fixture f;
        Put(f.targets / "root-only.txt", "root's own bytes");
        fs::create_directory(f.targets / "elsewhere");
        const std::string destination = f.Target("Protocol/ZORVA/ZORVA.xml");
        fs::create_directories(fs::path(destination).parent_path());
        const std::string target = c.pointsTo[0] == '/' ? c.pointsTo
                                   : *c.pointsTo        ? f.targets / c.pointsTo
                                                        : f.targets / "missing.txt";
        ASSERT_EQ(symlink(target.c_str(), destination.c_str()), 0);

        EXPECT_EQ(f.Install(), 0);

        EXPECT_TRUE(S_ISREG(ModeOf(destination)));
        EXPECT_EQ(treefixtures::Contents(destination), PackageFiles().at("Protocol/ZORVA/ZORVA.xml"));
        EXPECT_EQ(treefixtures::Contents(f.targets / "root-only.txt"), "root's own bytes");
        EXPECT_FALSE(fs::exists(f.targets / "missing.txt"));
        EXPECT_TRUE(fs::is_empty(f.targets / "elsewhere"));
        f.ExpectInstalled();
    }
}

TEST(DestinationLinks, LinkIntoASharedFolderIsStillRefused) {
    // The shared folders' copy refuses a link at a file instead (the user who
    // planted it would expect the file it points to written).
    Fixture f;
    Put(f.targets / "root-only.txt", "root's own bytes");
    fs::create_directory(f.targets / "Shared");
    ASSERT_EQ(symlink((f.targets / "root-only.txt").c_str(), (f.targets / "Shared/data.bin").c_str()), 0);
    Put(f.package / "data.bin", "new data");
    platform::GuardedFolder shared;
    ASSERT_TRUE(shared.OpenRoot(f.targets / "Shared"));

    EXPECT_FALSE(shared.CopyFileInto(f.package / "data.bin", "data.bin"));

    EXPECT_TRUE(S_ISLNK(ModeOf(f.targets / "Shared/data.bin")));
    EXPECT_EQ(treefixtures::Contents(f.targets / "root-only.txt"), "root's own bytes");
}

TEST(DestinationInspection, NewerCheckNeverBlocksOnAFifoOrDevice) {
    testsupport::TempFolder folder;
    const std::string source = folder / "source.xml";
    Put(source, "package", -48); // two days old
    const std::string fifo = folder / "fifo.xml";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const std::string toDevice = folder / "device.xml";
    ASSERT_EQ(symlink("/dev/zero", toDevice.c_str()), 0);
    const std::string newer = folder / "newer.xml";
    Put(newer, "user's", 0);
    const std::string older = folder / "older.xml";
    Put(older, "user's", -96);

    struct Case {
        const std::string* destination;
        bool expected;
    };
    for (const Case c :
         {Case{&fifo, false}, Case{&toDevice, false}, Case{&newer, true}, Case{&older, false}}) {
        SCOPED_TRACE(*c.destination);
        // A check that waited on the FIFO would block until a writer comes: the
        // test comes as that writer after a while, so that it ends either way.
        auto check = std::async(std::launch::async, [&] {
            return platform::CompareFiles(source, *c.destination) == platform::FileComparison::Newer;
        });
        if (check.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << "the check blocked";
            const int writer = open(c.destination->c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                close(writer);
        }
        EXPECT_EQ(check.get(), c.expected);
    }
}

TEST(DestinationInspection, FifoAtADestinationIsReplacedWithoutBeingOpened) {
    Fixture f;
    const std::string destination = f.Target("Protocol/ZORVA/ZORVA.xml");
    ASSERT_EQ(mkfifo(destination.c_str(), 0644), 0);

    EXPECT_EQ(f.Install(), 0); // a FIFO opened for reading or writing would block the run

    EXPECT_TRUE(S_ISREG(ModeOf(destination)));
    f.ExpectInstalled();
}

TEST(InstalledModes, PackageBitsLessTheUmaskNeverGroupOrWorldWritableForRoot) {
    if (geteuid() != 0)
        GTEST_SKIP() << "the rules for root need a run as root";
    struct Case {
        mode_t package;
        mode_t mask;
        mode_t asRoot;
        mode_t asUser; // the same run by an ordinary user (nobody)
    };
    const Case cases[] = {
        {0666, 022, 0644, 0644},  // a package from a zip or a FAT stick
        {0666, 002, 0644, 0664},  // a group-writable umask: root's files still are not
        {0777, 000, 0755, 0777},  // no umask at all
        {0777, 027, 0750, 0750},  //
        {04755, 022, 0755, 0755}, // set-id bits are dropped
        {02775, 002, 0755, 0775}, //
        {0644, 077, 0600, 0600},  //
    };
    for (const Case& c : cases) {
        for (const bool asRoot : {true, false}) {
            SCOPED_TRACE(std::to_string(c.package) + " umask " + std::to_string(c.mask) +
                         (asRoot ? " root" : " nobody"));
            Fixture f;
            const std::string file = f.package / "SRC/Tavorin/readme.txt";
            ASSERT_EQ(chmod(file.c_str(), c.package), 0);
            int code = -1;
            {
                ScopedUmask mask(c.mask);
                if (asRoot) {
                    code = f.Install();
                } else {
                    // The user's own target; the package stays root's.
                    ASSERT_EQ(chmod(f.targets.path().c_str(), 0755), 0);
                    for (const auto& entry : fs::recursive_directory_iterator(f.target))
                        ASSERT_EQ(lchown(entry.path().c_str(), 65534, 65534), 0);
                    ASSERT_EQ(chown(f.target.c_str(), 65534, 65534), 0);
                    code = testsupport::RunProgram(
                        "/usr/bin/setpriv",
                        {"--reuid=65534", "--regid=65534", "--clear-groups", f.program, "/p" + f.target},
                        f.targets.path());
                }
            }
            EXPECT_EQ(code, 0);
            EXPECT_EQ(ModeOf(f.Target("readme.txt")) & 07777, asRoot ? c.asRoot : c.asUser);
        }
    }
}
