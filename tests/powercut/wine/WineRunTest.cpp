// The power-cut harness (Harness.h) on Quarnel.exe /p under Wine: every cut
// and every kill point, and the run after each. Run by the Windows build's
// tests (tests/windows/CMakeLists.txt), which name the program and the Wine
// wrapper in POWER_CUT_WINDOWS_PROGRAM and POWER_CUT_WINE_RUN; without them
// the test fails.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "Harness.h"

using namespace powercut;

namespace {

std::string Setting(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

} // namespace

TEST(PowerCutUnderWine, TensOfFiles) {
    const std::string program = Setting("POWER_CUT_WINDOWS_PROGRAM");
    const std::string wineRun = Setting("POWER_CUT_WINE_RUN");
    ASSERT_FALSE(program.empty() || wineRun.empty())
        << "POWER_CUT_WINDOWS_PROGRAM and POWER_CUT_WINE_RUN must be set";
    Scenario s = TensOfFiles();
    s.rerunAfterKills = true;
    Harness(program, wineRun).RunAndCheck("Quarnel.exe /p under Wine, 40 files", s);
}
