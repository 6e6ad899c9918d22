// End to end under Windows: /p into a target folder that Everyone may change
// (a C:\Tools\Editor outside Program Files). Its rebuild tool is not run; the
// run log says why.
#include <gtest/gtest.h>

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include "engine/TreeFixtures.h"
#include "startup/ProgramPackage.h"
#include "support/RunProgram.h"

using namespace treefixtures;

namespace {

bool LetEveryoneChange(const std::string& folder) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(
            "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1301bf;;;WD)", SDDL_REVISION_1, &descriptor,
            nullptr))
        return false;
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted);
    const DWORD status = SetNamedSecurityInfoA(
        const_cast<char*>(folder.c_str()), SE_FILE_OBJECT,
        DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr, dacl, nullptr);
    LocalFree(descriptor);
    return status == ERROR_SUCCESS;
}

TEST(UntrustedTool, IsNotRunAndTheLogSaysWhy) {
    for (bool open : {false, true}) {
        SCOPED_TRACE(open ? "Everyone may change the target" : "the target as made");
        ProgramPackage f("Editor");
        Put(f.package / "SRC/Tavorin/Protocol/ZORVA/ZORVA.dlm", "driver");
        Put(f.package / "InstallList.txt", "ZORVA\n");
        fs::create_directories(f.target + "\\Protocol");
        InstallFakeTool(f.target);
        if (open) {
            ASSERT_TRUE(LetEveryoneChange(f.target));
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
