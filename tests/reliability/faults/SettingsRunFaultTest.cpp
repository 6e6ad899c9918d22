// The package's settings files in a whole run of the real program: read once
// at the start, a run fails when one cannot be read, and when one changed
// while it ran, without mixing the new version into what it does. The
// preloaded library swaps the file between two opens, or fails its opens.
#include <gtest/gtest.h>

#include <string>

#include "FaultRuns.h"

using namespace faults;

namespace {

const char kInstallIni[] = "[Install]\nVersion=1.00\nAppCount=1\nSearchMethod=DisplayName\n"
                           "Maker_en=M1\nProtocol_en=Serial\n[Install@0]\nSearchString_en=Editor\n"
                           "SRCCount=1\n[Install@0SRC0]\nSRC=SRC/Tavorin\n";

// One installed copy in the registry file, found by its name; a second
// version of Install.INI that would install another tree.
struct SettingsRunFixture : HarnessFixture {
    SettingsRunFixture() : HarnessFixture(InstalledFiles()) {
        treefixtures::Put(package / "Install.INI", kInstallIni);
        treefixtures::Put(
            scratch / "Install.INI",
            std::string(kInstallIni).replace(std::string(kInstallIni).rfind("SRC/Tavorin"), 11, "SRC/Other"));
        treefixtures::Put(package / "SRC/Other/other.txt", "the other version's file");
        treefixtures::Put(registry / "uninstall.reg",
                          "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\"
                          "Uninstall\\Editor5]\n\"DisplayName\"=\"Editor 5\"\n\"InstallLocation\"=\"" +
                              target + "\"\n\"DisplayVersion\"=\"1.00\"\n\n");
        ResetTarget();
    }

    FaultRun Run(const std::vector<std::string>& arguments,
                 std::map<std::string, std::string> settings) const {
        settings["QUARNEL_FAULT_SKIP_SYNC"] = "1";
        settings["QUARNEL_REGISTRY"] = registry / "uninstall.reg";
        settings["QUARNEL_COMMON_DOCUMENTS"] = shared / "documents";
        settings["QUARNEL_COMMON_APPDATA"] = shared / "appdata";
        return RunProgramWithFaults(program, arguments, targets.path(), settings);
    }

    testsupport::TempFolder registry;
    testsupport::TempFolder shared;
};

} // namespace

// The file is swapped for the version that names SRC/Other at its second
// open (the check before the copy) or its third (the check before the copy
// commits). Either way the run fails with 3 and says why, nothing of the
// other version is installed, and the target is as it was: a copy made
// before the change is put back.
TEST(SettingsRunFaults, ASettingsFileChangedDuringARunFailsItWithoutMixingVersions) {
    struct Case {
        const char* what;
        const char* open;
    };
    const Case cases[] = {
        {"changed before the copy", "2"},
        {"changed after the copy, before it commits", "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SettingsRunFixture f;
        const auto before = Snapshot(f.target);
        const FaultRun run =
            f.Run({"--unattended"},
                  {{"QUARNEL_FAULT_SWAP", "Install.INI|" + (f.scratch / "Install.INI") + "|" + c.open}});
        EXPECT_EQ(run.exitCode, 3) << run.output << run.errors;
        EXPECT_NE(run.errors.find("Install.INI changed while the installer ran"), std::string::npos)
            << run.errors;
        const auto after = Snapshot(f.target);
        EXPECT_EQ(after.count("other.txt"), 0u) << "the new version was used";
        EXPECT_EQ(after, before) << run.output << run.errors;
    }
}

// A settings file that is there but cannot be opened ends the run before
// anything is written: --unattended with 7, /p with 3 and its earlier marker
// kept over the untouched install, each saying which file and why.
TEST(SettingsRunFaults, AnUnreadableSettingsFileFailsTheRunBeforeAnythingIsWritten) {
    struct Case {
        const char* what;
        const char* file;
        bool silent;
        int code;
    };
    const Case cases[] = {
        {"Install.INI, unattended", "Install.INI", false, 7},
        {"Extend.INI, unattended", "Extend.INI", false, 7},
        {"Install.INI, /p", "Install.INI", true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SettingsRunFixture f;
        treefixtures::Put(f.package / "Extend.INI", "[SupportSite]\nSupport=OFF\n");
        treefixtures::Put(f.Marker(), "");
        const auto before = Snapshot(f.target);
        const std::vector<std::string> arguments =
            c.silent ? std::vector<std::string>{"/p" + f.target} : std::vector<std::string>{"--unattended"};
        const FaultRun run = f.Run(arguments, {{"QUARNEL_FAULT_OPEN_FAILS", c.file}});
        EXPECT_EQ(run.exitCode, c.code) << run.output << run.errors;
        EXPECT_NE(run.errors.find(std::string(c.file) + " cannot be read: Input/output error"),
                  std::string::npos)
            << run.errors;
        EXPECT_EQ(Snapshot(f.target), before);
    }
}
