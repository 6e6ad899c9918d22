// A file whose own path is past the system's limit, in a source folder that
// still fits: the walkers cannot tell whether it is the database file, nor
// name it to copy it. Whatever its name, it fails the copy; it is never
// taken for a file the rule holds back, and never asked about.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/RecordingOwner.h"
#include "engine/TreeFixtures.h"
#include "installer/engine/InstallJob.h"

using namespace treefixtures;
using testsupport::TempFolder;

namespace {

// Makes `name` in `folder` through the folder's descriptor, as its full path
// may be too long for the system to take.
void PutBelow(const std::string& folder, const std::string& name) {
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(dir, 0);
    const int file = openat(dir, name.c_str(), O_WRONLY | O_CREAT, 0644);
    EXPECT_GE(file, 0);
    if (file >= 0) {
        EXPECT_EQ(write(file, "x", 1), 1);
        close(file);
    }
    close(dir);
}

void RemoveBelow(const std::string& folder, const std::string& name) {
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        unlinkat(dir, name.c_str(), 0);
        close(dir);
    }
}

} // namespace

TEST(FilePastTheLimit, FailsEveryCopyWalkWhateverItsNameAndTheRule) {
    enum class Walk { CopyAll, InstallPackage };
    struct Case {
        const char* what;
        Walk walk;
        bool allowDatabaseFile;
        const char* name;
        bool fits; // the file's path is exactly at the limit
    };
    const Case cases[] = {
        {"database file, rule on", Walk::CopyAll, false, "PlcInfo.xml", false},
        {"other file, rule on", Walk::CopyAll, false, "data.bin", false},
        {"database file, rule off", Walk::CopyAll, true, "PlcInfo.xml", false},
        {"other file, rule off", Walk::CopyAll, true, "data.bin", false},
        {"a file at the limit, rule on", Walk::CopyAll, false, "ab", true},
        {"dialog run, database file", Walk::InstallPackage, false, "PlcInfo.xml", false},
        {"dialog run, other file", Walk::InstallPackage, false, "data.bin", false},
        {"dialog run, a file at the limit", Walk::InstallPackage, false, "ab", true},
    };
    const std::size_t limit = platform::MaxPathLength();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder package, target;
        // The source root, with its separator, is two characters short of the
        // limit: "ab" in it is at the limit, longer names are past it.
        const std::string source = FolderOfLength(package.path(), limit - 2);
        ASSERT_EQ(source.size() + 2, limit);
        PutBelow(source, c.name);
        RecordingOwner owner;
        CInstallJob job = c.walk == Walk::CopyAll
                              ? CInstallJob::ForFolder(package.path(), target.path(), c.allowDatabaseFile)
                              : CInstallJob::ForDialog(owner, package.path());
        job.SetAllowDatabaseFile(c.allowDatabaseFile);
        job.SetTarget(target.path(), source.substr(package.path().size()));

        const int result = c.walk == Walk::CopyAll ? job.CopyAll() : job.InstallPackage();

        EXPECT_EQ(result, c.fits ? 0 : kCopyFailed);
        EXPECT_EQ(Exists(target / c.name), c.fits);
        EXPECT_TRUE(owner.questions.empty());
        RemoveBelow(source, c.name);
    }
}
