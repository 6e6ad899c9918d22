// The shared special folders of a Windows system (as Wine sets them up).
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Shell.h"

namespace {

using platform::SpecialFolder;
using platform::SpecialFolderPath;

TEST(SpecialFolderPath, NamesTheTwoSharedFoldersOfTheSystem) {
    const std::string documents = SpecialFolderPath(SpecialFolder::CommonDocuments);
    const std::string appData = SpecialFolderPath(SpecialFolder::CommonAppData);
    for (const std::string& folder : {documents, appData}) {
        SCOPED_TRACE(folder);
        ASSERT_FALSE(folder.empty());
        EXPECT_TRUE(std::filesystem::is_directory(folder));
        EXPECT_NE(folder.back(), '\\');
        EXPECT_EQ(folder.compare(1, 2, ":\\"), 0) << "a full path with a drive";
    }
    EXPECT_NE(documents, appData);
}

} // namespace
