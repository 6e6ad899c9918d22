// Which files root may rely on: owners and mode bits along the whole path,
// links followed. Run as root, an ordinary user (nobody) plants what such a
// user could plant.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Trust.h"
#include "support/Fixtures.h"
#include "support/posix/OtherUser.h"

namespace {

using testsupport::kNobodyGid;
using testsupport::kNobodyUid;

// A test folder standing in for the root of a system: "srv" below it is
// root's and 0755, like the folders above it (a temporary folder in /tmp,
// which is root's and sticky).
struct Tree {
    // Must stay the first member: the paths below are built from it, and members are initialised
    // in the order they are declared.
    testsupport::TempFolder temp;
    std::string srv = temp / "srv";
    std::string editor = temp / "srv/editors/X";
    std::string tool = temp / "srv/editors/X/Kelvost.exe";

    Tree() {
        // Makes srv, editors and X in one call, each with 0777 less the umask; a umask of 022
        // gives 0755.
        std::filesystem::create_directories(editor);
        testsupport::WriteFile(tool, "#!/bin/sh\nid -u\n");
        chmod(tool.c_str(), 0755);
    }
};

// Uses lchown, which changes a link itself and not what it points to. A failed ASSERT only returns
// from this function, so the loop over the cases has to look for the failure itself.
void Chown(const std::string& path, uid_t uid = kNobodyUid) {
    ASSERT_EQ(lchown(path.c_str(), uid, kNobodyGid), 0) << path;
}

TEST(IsTrustedFile, AsksEveryNameOnThePath) {
    if (geteuid() != 0)
        GTEST_SKIP() << "giving files to another user needs root";
    struct Case {
        const char* what;
        std::function<std::string(Tree&)> prepare; // the path to check
        bool trusted;
        std::string reason; // a part of `why` when not trusted
    };
    const Case cases[] = {
        {"root's tool in root's folders", [](Tree& t) { return t.tool; }, true, ""},
        {"a sticky folder open to all above the target, as /tmp",
         [](Tree& t) {
             // The sticky bit lets others add names to srv but not rename or delete root's
             // "editors" in it, so the path to the tool still holds.
             chmod(t.srv.c_str(), 01777);
             return t.tool;
         },
         true, ""},
        {"the target folder writable by its group",
         [](Tree& t) {
             chmod(t.editor.c_str(), 0775);
             return t.tool;
         },
         false, "X can be written by its group (mode 0775)"},
        {"a folder above the target writable by all, not sticky",
         [](Tree& t) {
             // The same bits without the sticky one: any user could rename "editors" away and put
             // a folder of their own in its place.
             chmod(t.srv.c_str(), 0777);
             return t.tool;
         },
         false, "srv can be written by every user (mode 0777)"},
        {"the tool's own folder sticky and open to all (others may add names there)",
         [](Tree& t) {
             // The same mode that passes on srv is refused here, because the folder that holds the
             // file is judged more strictly than those above it.
             chmod(t.editor.c_str(), 01777);
             return t.tool;
         },
         false, "X can be written by every user (mode 1777)"},
        {"the tool writable by its group",
         [](Tree& t) {
             chmod(t.tool.c_str(), 0775);
             return t.tool;
         },
         false, "Kelvost.exe can be written by its group"},
        {"the tool belongs to nobody",
         [](Tree& t) {
             // The mode stays 0755, so the owner alone causes the refusal: an owner can write the
             // file or change its mode at will.
             Chown(t.tool);
             return t.tool;
         },
         false, "Kelvost.exe belongs to nobody (uid 65534), not to root"},
        {"a folder on the way belongs to nobody",
         [](Tree& t) {
             // Others have no write bit on srv, but its owner does and could replace "editors"
             // below it.
             Chown(t.srv);
             return t.tool;
         },
         false, "srv belongs to nobody"},
        {"a link by root to root's tool",
         [](Tree& t) {
             const std::string link = t.temp / "srv/Kelvost.exe";
             // On Linux a link shows mode 0777 itself, so this case passes only if a link's own
             // mode bits are not counted.
             std::filesystem::create_symlink(t.tool, link);
             return link;
         },
         true, ""},
        {"a link by root to a tool in a folder that others can write",
         [](Tree& t) {
             std::filesystem::create_directories(t.temp / "open");
             // Set by chmod after the folder is made, since the umask would take write bits away
             // from the mode given at creation.
             chmod((t.temp / "open").c_str(), 0777);
             testsupport::WriteFile(t.temp / "open/Kelvost.exe", "");
             // The link lies in root's srv and is root's own, so the refusal can come only from
             // the folders on the way to its target.
             const std::string link = t.temp / "srv/Kelvost.exe";
             std::filesystem::create_symlink(t.temp / "open/Kelvost.exe", link);
             return link;
         },
         false, "open can be written by every user"},
        {"a link that nobody owns, to root's tool",
         [](Tree& t) {
             const std::string link = t.temp / "srv/Kelvost.exe";
             std::filesystem::create_symlink(t.tool, link);
             // A plain chown would follow the link and give the tool away instead; the expected
             // words would still appear, but for the tool and not for the link.
             Chown(link);
             return link;
         },
         false, "belongs to nobody"},
        {"a relative link through \"..\" into an open folder",
         [](Tree& t) {
             std::filesystem::create_directories(t.temp / "srv/open");
             chmod((t.temp / "srv/open").c_str(), 0777);
             // The target counts from the folder that holds the link: srv/editors/Y leads to
             // srv/editors/../open, which is srv/open, and that is the name the reason must show.
             std::filesystem::create_symlink("../open", t.temp / "srv/editors/Y");
             testsupport::WriteFile(t.temp / "srv/open/Kelvost.exe", "");
             return t.temp / "srv/editors/Y/Kelvost.exe";
         },
         false, "srv/open can be written by every user"},
        {"\"..\" in the path itself", [](Tree& t) { return t.temp / "srv/editors/../editors/X/Kelvost.exe"; },
         true, ""},
        {"a folder, not a file", [](Tree& t) { return t.editor; }, false, "is not a regular file"},
        {"no such file", [](Tree& t) { return t.editor + "/Nothing.exe"; }, false, "No such file"},
        {"a relative path", [](Tree&) { return std::string("srv/editors/X/Kelvost.exe"); }, false,
         "is not an absolute path"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new tree for each case, so the modes, owners and links that one case sets cannot
        // change the result of the next.
        Tree tree;
        const std::string path = c.prepare(tree);
        // Stops the test when a Chown inside `prepare` failed, as the path would then not be in
        // the state the case describes.
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        // A marker that shows whether the check wrote to `why`: a trusted file must leave it as it
        // was.
        std::string why = "untouched";
        EXPECT_EQ(platform::IsTrustedFile(path, why), c.trusted) << why;
        // A refused case needs a reason that is not empty, because find("") succeeds on any text
        // and the check would prove nothing.
        if (c.trusted)
            EXPECT_EQ(why, "untouched");
        else
            EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
}

// What nobody can do in a folder that the check passes (a sticky folder
// above the target) cannot swap the tool: nobody's rename fails there.
TEST(IsTrustedFile, AStickyFolderAboveKeepsOthersFromRenaming) {
    // Being root is not enough here: the commands below must really run as nobody, as root could
    // rename and create in these folders regardless of their modes.
    if (!testsupport::CanRunAsOtherUser())
        GTEST_SKIP() << "needs root and setpriv";
    Tree tree;
    chmod(tree.srv.c_str(), 01777);
    std::string why;
    ASSERT_TRUE(platform::IsTrustedFile(tree.tool, why)) << why;
    // Nobody may write into srv, but the sticky bit leaves renaming to the owner of the entry or
    // of the folder, and both are root.
    EXPECT_NE(testsupport::RunAsNobody({"/bin/mv", tree.temp / "srv/editors", tree.temp / "srv/gone"}), 0);
    // X is root's and not open to others for writing, so nobody cannot put a new name beside the
    // tool either.
    EXPECT_NE(testsupport::RunAsNobody({"/bin/mkdir", tree.temp / "srv/editors/X/new"}), 0);
    EXPECT_TRUE(std::filesystem::exists(tree.tool));
}

} // namespace
