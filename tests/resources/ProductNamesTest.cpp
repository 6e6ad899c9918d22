// The installer hands the platform its names at start-up; the test programs
// hand the same ones before they start, so the platform's own tests (which
// link nothing of the installer) run with the program's names.
#include <gtest/gtest.h>

#include "installer/resources/ProgramResources.h"
#include "support/ProductNames.h"

namespace {

TEST(ProductNames, TheProgramHandsOverWhatTheTestsDo) {
    quarnel::UseProgramResources();
    const platform::ProductNames& used = platform::ProductNamesInUse();
    const platform::ProductNames tests = testsupport::ProgramNames();
    EXPECT_EQ(used.name, tests.name);
    EXPECT_EQ(used.registryVariable, tests.registryVariable);
    EXPECT_EQ(used.commonDocumentsVariable, tests.commonDocumentsVariable);
    EXPECT_EQ(used.commonAppDataVariable, tests.commonAppDataVariable);
    EXPECT_EQ(used.commonFoldersRoot, tests.commonFoldersRoot);
}

} // namespace
