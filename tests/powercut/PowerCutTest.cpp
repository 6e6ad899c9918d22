// A power cut, and a kill, after every operation of real native installer
// runs (Harness.h). The kernel tells a FUSE server nothing of syncfs: each run
// is made once with the program's syncfs calls recorded as syncs of
// everything (tool/SyncfsShim.cpp) and once with them ignored, as a FUSE
// target really behaves.
#include <string>

#include <gtest/gtest.h>

#include "Harness.h"

using namespace powercut;

TEST(PowerCut, TensOfFiles) {
    Scenario s = TensOfFiles();
    s.rerunAfterKills = true;
    Harness().RunAndCheck("/p, 40 files", s);
}

TEST(PowerCut, OneLargeFile) {
    Scenario s;
    s.package["Protocol/ZORVA/ZORVA.dlm"] = Sized(6 << 20, 1);
    s.installed["Protocol/ZORVA/ZORVA.dlm"] = Sized(1 << 20, 2);
    s.installed[kMarker] = "";
    Harness().RunAndCheck("/p, one 6 MB file", s);
}

TEST(PowerCut, MoreFilesThanTheOpenFileLimit) {
    Scenario s;
    for (int i = 0; i < 120; ++i) {
        const std::string name = "Data/f" + std::to_string(i / 40) + "/n" + std::to_string(i) + ".txt";
        s.package[name] = Sized(64, i);
        if (i % 2)
            s.installed[name] = "old " + std::to_string(i);
    }
    s.installed[kMarker] = "";
    s.openFiles = 64;
    Harness().RunAndCheck("/p, 120 files with 64 open files", s);
}

TEST(PowerCut, UnattendedIntoTwoCopies) {
    Scenario s = TensOfFiles();
    s.installed.erase(kMarker);
    s.mode = Mode::Unattended;
    s.targets = {"Editor 5", "Editor 6"};
    Harness().RunAndCheck("--unattended, 2 copies of 40 files", s);
}

TEST(PowerCut, OneInstallThroughTheDialog) {
    Scenario s = TensOfFiles();
    s.installed.erase(kMarker);
    s.mode = Mode::Dialog;
    Harness().RunAndCheck("the dialog, 40 files", s);
}
