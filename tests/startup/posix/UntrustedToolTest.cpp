// End to end, run as root: /p into a target whose rebuild tool an ordinary
// user (nobody) could have planted or could swap. The tool is not run; the
// reason goes to standard error and to the run log.
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/TreeFixtures.h"
#include "startup/ProgramPackage.h"
#include "support/RunProgram.h"
#include "support/posix/OtherUser.h"

using namespace treefixtures;

namespace {

struct UntrustedTool : ProgramPackage {
    std::string uidFile = targets / "uid.txt";
    std::string errors = targets / "stderr.txt";
    std::string log = targets / "run.log";

    UntrustedTool() : ProgramPackage("X") {
        Put(package / "SRC/Tavorin/Protocol/ZORVA/ZORVA.dlm", "driver");
        Put(package / "InstallList.txt", "ZORVA\n");
        fs::create_directories(target + "/Protocol");
    }

    // A tool that writes the user id it runs as.
    std::string ToolScript() const { return "#!/bin/sh\nid -u > '" + uidFile + "'\n"; }

    // /p into the target; standard error goes to `errors`.
    int RunSilent() const {
        testsupport::ScopedEnv logEnv("QUARNEL_LOG", log);
        return testsupport::RunProgram("/bin/sh",
                                       {"-c", "exec \"$0\" \"$1\" 2>\"$2\"", program, "-p" + target, errors});
    }
};

TEST(UntrustedTool, IsNotRunAndTheRunSaysWhy) {
    if (!testsupport::CanRunAsOtherUser())
        GTEST_SKIP() << "needs root and setpriv";
    struct Case {
        const char* what;
        std::function<void(UntrustedTool&)> plant;
        std::string reason; // empty: the tool is trusted and runs as root
    };
    const Case cases[] = {
        {"nobody's tool in a target folder that its group (nogroup) can write",
         [](UntrustedTool& f) {
             ASSERT_EQ(chown(f.target.c_str(), 0, testsupport::kNobodyGid), 0);
             ASSERT_EQ(chmod(f.target.c_str(), 0775), 0);
             const std::string tool = f.Target("Kelvost.exe");
             ASSERT_EQ(
                 testsupport::RunAsNobody({"/bin/sh", "-c", "printf '%s' \"$1\" > \"$0\" && chmod 755 \"$0\"",
                                           tool, f.ToolScript()}),
                 0);
         },
         "can be written by its group (mode 0775)"},
        {"a tool that nobody owns in root's folder",
         [](UntrustedTool& f) {
             const std::string tool = f.Target("Kelvost.exe");
             Put(tool, f.ToolScript());
             ASSERT_EQ(chmod(tool.c_str(), 0755), 0);
             ASSERT_EQ(chown(tool.c_str(), testsupport::kNobodyUid, testsupport::kNobodyGid), 0);
         },
         "belongs to nobody (uid 65534), not to root"},
        {"root's tool in root's folders",
         [](UntrustedTool& f) {
             const std::string tool = f.Target("Kelvost.exe");
             Put(tool, f.ToolScript());
             ASSERT_EQ(chmod(tool.c_str(), 0755), 0);
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UntrustedTool f;
        c.plant(f);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        // /p reports the copy; the database update's outcome is told, not returned.
        EXPECT_EQ(f.RunSilent(), 0);
        EXPECT_EQ(Contents(f.Target("Protocol/ZORVA/ZORVA.dlm")), "driver");
        const std::string errors = Contents(f.errors);
        const std::string log = Contents(f.log);
        if (c.reason.empty()) {
            EXPECT_EQ(Contents(f.uidFile), "0\n") << "the trusted tool runs";
            EXPECT_EQ(errors, "");
            continue;
        }
        EXPECT_FALSE(Exists(f.uidFile)) << "the tool ran: " << Contents(f.uidFile);
        EXPECT_NE(errors.find("the rebuild tool is not run: "), std::string::npos) << errors;
        EXPECT_NE(errors.find(c.reason), std::string::npos) << errors;
        EXPECT_NE(log.find("\"event\":\"database\""), std::string::npos) << log;
        EXPECT_NE(log.find("\"state\":\"failed\""), std::string::npos) << log;
        EXPECT_NE(log.find(c.reason), std::string::npos) << log;
    }
}

} // namespace
