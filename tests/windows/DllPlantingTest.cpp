// DLLs planted beside the programs (a COMCTL32.dll and a VERSION.dll, neither
// of them one of Windows' known DLLs) with the native-first load order that
// Windows gives such DLLs: none of them runs in Quarnel.exe, QuarnelCheck.exe
// or iodhost.exe. A program that imports them the ordinary way shows that the
// planted DLLs do run where a program lets them.
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "support/Fixtures.h"
#include "support/MessageBoxWatcher.h"

using testsupport::TempFolder;

namespace {

// What a planted DLL's DllMain ends the process with (planted/PlantedDll.cpp).
constexpr long kPlantedExitCode = 86;

bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A folder with the program and both planted DLLs beside it.
struct PlantedFolder {
    explicit PlantedFolder(const std::string& binary) {
        const std::string name = binary.substr(binary.find_last_of("\\/") + 1);
        program = folder / name;
        EXPECT_TRUE(CopyFileA(binary.c_str(), program.c_str(), FALSE)) << binary;
        EXPECT_TRUE(CopyFileA(PLANTED_COMCTL32, (folder / "COMCTL32.dll").c_str(), FALSE));
        EXPECT_TRUE(CopyFileA(PLANTED_VERSION, (folder / "VERSION.dll").c_str(), FALSE));
    }
    // The marker files of planted DLLs that ran.
    std::vector<std::string> Ran() const {
        std::vector<std::string> ran;
        for (const char* dll : {"COMCTL32.dll.ran", "VERSION.dll.ran"})
            if (Exists(folder / dll))
                ran.push_back(dll);
        return ran;
    }
    long Run(const std::vector<std::string>& arguments,
             const std::string& workingFolder = std::string()) const {
        wintest::ChildProcess child;
        if (!child.Start(program, arguments, workingFolder.empty() ? folder.path() : workingFolder))
            return wintest::ChildProcess::kTimedOut;
        return child.Wait();
    }

    TempFolder folder;
    std::string program;
};

// The load order, native first and then built-in, as Windows searches for a
// DLL that is not a known one, comes from the test's environment
// (QUARNEL_WINE_DLL_OVERRIDES, see cmake/wine-run): Wine takes it from the
// Unix environment when a process starts, where a test cannot change it.
struct DllPlanting : ::testing::Test {
    void SetUp() override {
        const char* order = std::getenv("WINEDLLOVERRIDES");
        ASSERT_NE(order, nullptr);
        ASSERT_NE(std::string(order).find("comctl32,version=n,b"), std::string::npos) << order;
    }
};

TEST_F(DllPlanting, RunInAProgramThatImportsThemAtLoadTime) {
    PlantedFolder f(PLANTED_PROBE);
    EXPECT_EQ(f.Run({}), kPlantedExitCode);
    EXPECT_FALSE(f.Ran().empty());
}

TEST_F(DllPlanting, NeverRunInTheInstaller) {
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
    };
    // The dialog mode makes its dialog (and so loads the common controls)
    // before it finds that the folder holds no package, which it then says in
    // a message box that the watcher closes.
    const Case cases[] = {
        {"dialog mode", {}},
        {"silent mode", {"/pC:\\no such editor folder"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PlantedFolder f(QUARNEL_BINARY);
        testsupport::MessageBoxWatcher boxes;
        const long exitCode = f.Run(c.arguments);
        EXPECT_NE(exitCode, kPlantedExitCode);
        EXPECT_NE(exitCode, wintest::ChildProcess::kTimedOut);
        EXPECT_EQ(f.Ran(), std::vector<std::string>{});
    }
}

TEST_F(DllPlanting, NeverRunInTheCheckTool) {
    PlantedFolder f(QUARNEL_CHECK_BINARY);
    std::ofstream(f.folder / "Install.INI") << "[Install]\nVersion=1.00\n";
    // The package checks and the discovery report, which reads the registry.
    const long exitCode = f.Run({f.folder.path()});
    EXPECT_TRUE(exitCode == 0 || exitCode == 1) << exitCode;
    EXPECT_EQ(f.Ran(), std::vector<std::string>{});
}

TEST_F(DllPlanting, NeverRunInTheDriverHostWhichLoadsItsModuleByPath) {
    PlantedFolder f(IODHOST_BINARY);
    const std::string module = f.folder / "ZORVA.dlm";
    ASSERT_TRUE(CopyFileA(ZORVA_MODULE, module.c_str(), FALSE));
    // By full path, and by a name in the working folder, made full by the host.
    EXPECT_EQ(f.Run({module, "Operation3"}), 0);
    EXPECT_EQ(f.Run({"ZORVA.dlm", "Operation3"}, f.folder.path()), 0);
    EXPECT_EQ(f.Ran(), std::vector<std::string>{});
}

} // namespace
