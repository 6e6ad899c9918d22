// The platform names its own things with the names it is handed, and with
// nothing of its own: another program's names change the registry variable,
// the common folders, a copy's temporary names and the lock folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Files.h"
#include "platform/Instance.h"
#include "platform/ProductNames.h"
#include "platform/RegistryStatus.h"
#include "platform/Shell.h"
#include "support/Fixtures.h"

namespace {

// Another program's names for one test; the test program's names after it.
class OtherNames : public ::testing::Test {
protected:
    OtherNames() : saved(platform::ProductNamesInUse()) {
        platform::ProductNames names;
        names.name = "othertool";
        names.registryVariable = "OTHERTOOL_REGISTRY";
        names.commonDocumentsVariable = "OTHERTOOL_DOCUMENTS";
        names.commonAppDataVariable = "OTHERTOOL_APPDATA";
        names.commonFoldersRoot = "/srv/othertool";
        platform::UseProductNames(names);
    }
    ~OtherNames() override { platform::UseProductNames(saved); }

private:
    platform::ProductNames saved;
};

TEST_F(OtherNames, CopiesAreNamedAfterTheProgram) {
    EXPECT_EQ(platform::CopyTempPrefix(), ".othertool-copy-");
    // A leftover of a killed copy is known by that name, and only that name.
    testsupport::TempFolder folder;
    testsupport::WriteFile(folder / ".othertool-copy-abc123", "torn");
    testsupport::WriteFile(folder / ".quarnel-copy-abc123", "someone else's");
    platform::RemoveStaleCopies(folder.path());
    EXPECT_FALSE(std::filesystem::exists(folder / ".othertool-copy-abc123"));
    EXPECT_TRUE(std::filesystem::exists(folder / ".quarnel-copy-abc123"));
}

#ifndef _WIN32
TEST_F(OtherNames, TheVariablesAndFoldersAreTheProgramsOwn) {
    testsupport::ScopedEnv quarnelDocuments("QUARNEL_COMMON_DOCUMENTS", std::string("/q/docs"));
    testsupport::ScopedEnv documents("OTHERTOOL_DOCUMENTS", std::string("/o/docs"));
    testsupport::ScopedEnv appData("OTHERTOOL_APPDATA", std::nullopt);
    EXPECT_EQ(platform::SpecialFolderPath(platform::SpecialFolder::CommonDocuments), "/o/docs");
    EXPECT_EQ(platform::SpecialFolderPath(platform::SpecialFolder::CommonAppData), "/srv/othertool/appdata");

    testsupport::ScopedEnv registry("OTHERTOOL_REGISTRY", std::nullopt);
    EXPECT_NE(platform::MachineRegistryProblem().find("OTHERTOOL_REGISTRY is not set"), std::string::npos)
        << platform::MachineRegistryProblem();
}

// Nothing handed over: no variable is read, and there are no common folders.
TEST(NoNames, NoVariableIsReadAndThereAreNoCommonFolders) {
    const platform::ProductNames saved = platform::ProductNamesInUse();
    platform::UseProductNames({});
    testsupport::ScopedEnv documents("QUARNEL_COMMON_DOCUMENTS", std::string("/q/docs"));
    EXPECT_EQ(platform::SpecialFolderPath(platform::SpecialFolder::CommonDocuments), "");
    EXPECT_EQ(platform::VariableValue(""), nullptr);
    platform::UseProductNames(saved);
}
#endif

} // namespace
