// The /p install operation where start-up cannot reach it: an installer whose
// own folder cannot be told installs nothing, and leaves the target as it was.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/TreeFixtures.h"
#include "installer/engine/InstallJob.h"
#include "installer/engine/InstallMarker.h"
#include "installer/engine/InstallOperation.h"

using namespace treefixtures;
using testsupport::TempFolder;

TEST(InstallOperation, WithoutItsPackageFolderNothingIsInstalledAndTheTargetStaysAsItWas) {
    TempFolder target;
    Put(MarkerPath(target.path()), "");
    Put(target / "Protocol/ZORVA/ZORVA.dlm", "old driver");

    const FolderOutcome outcome = InstallIntoFolder("", target.path());

    EXPECT_EQ(outcome.code, kCopyFailed);
    ASSERT_EQ(outcome.said.size(), 1u);
    EXPECT_NE(outcome.said[0].find("the installer's own folder cannot be told"), std::string::npos)
        << outcome.said[0];
    EXPECT_NE(outcome.said[0].find("nothing was installed"), std::string::npos) << outcome.said[0];
    // Nothing is touched, the marker neither.
    EXPECT_TRUE(Exists(MarkerPath(target.path())));
    EXPECT_EQ(Contents(target / "Protocol/ZORVA/ZORVA.dlm"), "old driver");
    EXPECT_EQ(ListingOrder(target.path()), std::vector<std::string>{"Protocol"});
    std::vector<std::string> protocol = ListingOrder(target / "Protocol/");
    std::sort(protocol.begin(), protocol.end());
    EXPECT_EQ(protocol, (std::vector<std::string>{"ProtocolInstaller.txt", "ZORVA"}));
}
