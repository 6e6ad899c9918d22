// Windows: an Install.INI that another program holds open without sharing
// is there but cannot be read. The Windows profile reader would give every
// key its default then (SRC would become the whole source folder); the run
// fails instead, before anything is written: an earlier /p run's marker
// stays over its untouched install.
#include "FaultFixtures.h"

namespace faults {

TEST_F(FaultTest, AnInstallIniThatCannotBeReadFailsTheRunBeforeAnythingIsWritten) {
    treefixtures::Put(Marker(), "");
    const auto before = Snapshot(target);
    UnreadableFile unreadable(package / "Install.INI");
    ASSERT_TRUE(unreadable.Made());

    EXPECT_EQ(Install(), 3);

    EXPECT_EQ(Snapshot(target), before);
}

} // namespace faults
