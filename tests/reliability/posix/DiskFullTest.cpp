// A target on a nearly full file system: the copy that does not fit fails,
// and what the target held before stays whole. The test mounts a small tmpfs
// of its own and is skipped where it may not.
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include <gtest/gtest.h>

#include "FaultFixtures.h"
#include "installer/engine/InstallJob.h"

using namespace faults;

namespace {

class SmallFileSystem {
public:
    explicit SmallFileSystem(const std::string& folder) : folder(folder) {
        fs::create_directories(folder);
        mounted = mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=256k,mode=0755") == 0;
        if (!mounted)
            error = std::strerror(errno);
    }
    ~SmallFileSystem() {
        if (mounted)
            umount2(folder.c_str(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    // Fills the file system, then frees `spare` bytes of it.
    void FillLeaving(std::size_t spare) const {
        const std::string filler = folder + "/filler";
        {
            std::ofstream out(filler, std::ios::binary);
            const std::string block(4096, 'f');
            while (out.write(block.data(), block.size()))
                out.flush();
        }
        const auto size = fs::file_size(filler);
        fs::resize_file(filler, size > spare ? size - spare : 0);
    }

    std::string folder;
    bool mounted = false;
    std::string error;
};

} // namespace

TEST_F(FaultTest, NearlyFullFileSystemFailsTheCopyAndKeepsTheOldFiles) {
    // A package file larger than the space left.
    const std::string big(64 * 1024, 'B');
    treefixtures::Put(package / "SRC/Tavorin/Protocol/ZORVA/ZORVA.bin", big, -2);

    SmallFileSystem small(targets / "small");
    if (!small.mounted)
        GTEST_SKIP() << "cannot mount a tmpfs here: " << small.error;
    const std::string onSmall = small.folder + "/Editor 5";
    fs::copy(target, onSmall, fs::copy_options::recursive);
    target = onSmall;
    small.FillLeaving(24 * 1024);

    EXPECT_EQ(Install(), kCopyFailed);

    EXPECT_FALSE(treefixtures::Exists(Marker()));
    EXPECT_EQ(Snapshot(target).count("Protocol/ZORVA/ZORVA.bin"), 0u)
        << "a torn copy of the big file is left";
    ExpectNothingLostOrTorn();
}
