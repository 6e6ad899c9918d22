// Discovery end to end on a registry export from Japanese Windows: the
// REGEDIT4 file of Shift-JIS bytes whose names hold the trail byte 0x5C
// (表, ソ, 能), searched through the real settings and registry readers in
// each code page the installer runs in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installer/discovery/TargetSearch.h"
#include "package/PackageFixtures.h"
#include "platform/Text.h"
#include "platform/posix/CodePage.h"
#include "support/Fixtures.h"

namespace {

TEST(JapaneseNames, EveryCopyOfARegedit4ExportIsFoundWithItsFolder) {
    for (unsigned codePage : {932u, 65001u}) {
        SCOPED_TRACE(codePage);
        platform::SetActiveCodePage(codePage);
        testsupport::ScopedEnv registry("QUARNEL_REGISTRY",
                                        std::string(QUARNEL_TEST_DATA) + "/registry/japanese-regedit4.reg");
        auto active = [](const std::string& utf8) {
            return platform::codepage::Convert(utf8, platform::codepage::kUtf8,
                                               platform::codepage::ActiveEncoding());
        };
        testsupport::PackageFolder package;
        // Install.INI in the active encoding, as the package's author saved it.
        package.WriteInstallIni(active("[Install]\nAppCount=1\n[Install@0]\nSearchString_en=Ok\n"
                                       "SearchString_ja=Ok\n"));
        TargetList targets;
        QuietProgress progress;
        EXPECT_TRUE(AcquireTargets(package.ExeFolder(), targets, progress));
        std::vector<std::string> found;
        for (const TargetInfo& target : targets)
            found.push_back(target.displayName + "|" + target.installFolder);
        // Sorted by display name in byte order.
        const std::vector<std::string> expected = {
            active(u8"Ok A 表|C:\\Ok A\\"), active(u8"Ok B 表示|C:\\表\\"), active(u8"Ok C|C:\\ソフト\\"),
            active(u8"Ok D 能|C:\\表示\\"), active(u8"Ok E|C:\\エディタ\\能\\")};
        EXPECT_EQ(found, expected);
        platform::SetActiveCodePage(0);
    }
}

} // namespace
