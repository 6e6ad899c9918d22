// Which files an administrator may rely on: the owner and the DACL of the
// file and of every folder above it. A folder gets a DACL that lets Everyone
// change it, as an ordinary folder outside Program Files may (Wine keeps
// such a right as the folder's "other" write bit and reads it back).
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Trust.h"
#include "support/Fixtures.h"
#include "support/FolderAccess.h"

namespace {

struct Tree {
    testsupport::TempFolder temp;
    std::string tools = temp / "Tools";
    std::string editor = temp / "Tools/Editor";
    std::string tool = temp / "Tools/Editor/Kelvost.exe";
    Tree() { testsupport::WriteFile(tool, "MZ"); }
};

TEST(IsTrustedFile, ReadsTheDaclOfTheToolAndEveryFolderAbove) {
    struct Case {
        const char* what;
        const char* folder;   // "" none, else "tools" or "editor"
        const char* everyone; // the right Everyone gets there
        bool trusted;
    };
    const Case cases[] = {
        {"folders as made", "", "", true},
        {"Everyone may read the target folder", "editor", "FR", true},
        {"Everyone may change the target folder (C:\\Tools\\Editor)", "editor", "0x1301bf", false},
        {"Everyone may change a folder above", "tools", "0x1301bf", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tree tree;
        const std::string folder = std::string(c.folder) == "tools" ? tree.tools : tree.editor;
        if (*c.folder) {
            ASSERT_TRUE(testsupport::SetFolderAccess(folder, c.everyone));
        }
        std::string why = "untouched";
        EXPECT_EQ(platform::IsTrustedFile(tree.tool, why), c.trusted) << why;
        if (c.trusted) {
            EXPECT_EQ(why, "untouched");
        } else {
            EXPECT_EQ(why.rfind(folder + " can be changed by ", 0), 0u) << why;
            EXPECT_NE(why.find("S-1-1-0"), std::string::npos) << "names Everyone: " << why;
        }
    }
}

TEST(IsTrustedFile, RefusesWhatIsNotAFileByItsFullPath) {
    Tree tree;
    for (const std::string& path : {std::string("Kelvost.exe"), std::string("Tools\\Editor\\Kelvost.exe"),
                                    tree.editor, tree.editor + "\\None.exe"}) {
        std::string why;
        EXPECT_FALSE(platform::IsTrustedFile(path, why)) << path;
        EXPECT_FALSE(why.empty()) << path;
    }
}

} // namespace
