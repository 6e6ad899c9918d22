// End to end under Windows: /p into a target folder that Everyone may change
// (a C:\Tools\Editor outside Program Files). Its rebuild tool is not run; the
// run log says why.
#include <gtest/gtest.h>

#include "engine/TreeFixtures.h"
#include "startup/ProgramPackage.h"
#include "support/FolderAccess.h"
#include "support/RunProgram.h"

using namespace treefixtures;

namespace {

TEST(UntrustedTool, IsNotRunAndTheLogSaysWhy) {
    for (bool open : {false, true}) {
        SCOPED_TRACE(open ? "Everyone may change the target" : "the target as made");
        ProgramPackage f("Editor");
        Put(f.package / "SRC/Tavorin/Protocol/ZORVA/ZORVA.dlm", "driver");
        Put(f.package / "InstallList.txt", "ZORVA\n");
        fs::create_directories(f.target + "\\Protocol");
        InstallFakeTool(f.target);
        if (open) {
            ASSERT_TRUE(testsupport::SetFolderAccess(f.target, "0x1301bf")); // Everyone may change it
        }
        const std::string log = f.targets / "run.log";
        testsupport::ScopedEnv logEnv("QUARNEL_LOG", log);
        EXPECT_EQ(testsupport::RunProgram(f.program, {"/p" + f.target}), 0);
        EXPECT_EQ(Contents(f.Target("Protocol/ZORVA/ZORVA.dlm")), "driver");
        const std::string text = Contents(log);
        if (!open) {
            EXPECT_EQ(f.ToolRuns().size(), 1u) << "the trusted tool runs";
            continue;
        }
        EXPECT_TRUE(f.ToolRuns().empty()) << "the tool ran";
        EXPECT_NE(text.find("\"event\":\"database\",\"state\":\"failed\""), std::string::npos) << text;
        EXPECT_NE(text.find("the rebuild tool is not run: "), std::string::npos) << text;
        EXPECT_NE(text.find("can be changed by "), std::string::npos) << text;
    }
}

} // namespace
