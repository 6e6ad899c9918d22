// The power-cut harness: a real installer run on the logging FUSE file system
// (tool/LoggingFs.cpp), in the manner of LazyFS. The run is recorded once;
// then the tree a remount would show after a cut after every operation is
// rebuilt under the strict rule (Replay.h) and checked, and the install is
// run again on each such tree, as after the reboot. The same record gives the
// kill mode: the tree after every operation as the program left it (a kill
// lets the kernel write everything out), checked by the rules of a killed run.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "startup/ProgramPackage.h"
#include "support/Fixtures.h"

namespace powercut {

using Files = std::map<std::string, std::string>;

constexpr char kMarker[] = "Protocol/ProtocolInstaller.txt";

// How the program is run: /p into the first target, --unattended into every
// copy the registry lists, or one install through the setup dialog with the
// test driver clicking.
enum class Mode { Silent, Unattended, Dialog };

// What one run installs and what its targets hold before.
struct Scenario {
    Files package;     // below SRC/Tavorin
    Files installed;   // each target before the run (for /p an earlier run's marker too)
    int openFiles = 0; // the run's limit of open files; 0: as this process's
    Mode mode = Mode::Silent;
    std::vector<std::string> targets{"Editor 5"}; // below the mount
    // The run after each kill point too (one for each new set of names).
    bool rerunAfterKills = false;
};

// `size` bytes of letters, the same for the same seed.
std::string Sized(std::size_t size, int seed);

// 40 files in four folders (one of them new), a third of them replacing
// older ones, a user's own file, and an earlier run's marker.
Scenario TensOfFiles();

struct Outcome {
    int operations = 0; // cut points, one after each operation
    int states = 0;     // distinct durable states among them
    int exitCode = -1;
    std::vector<std::string> violations;
};

class Harness : public treefixtures::ProgramPackage {
public:
    // `windowsProgram`: Quarnel.exe, run under Wine through `wineRun`
    // (cmake/wine-run), instead of the native program (/p only).
    explicit Harness(const std::string& windowsProgram = std::string(),
                     const std::string& wineRun = std::string());

    // One recorded run and every cut and kill point of it. `honourSyncfs`:
    // the program's syncfs calls count as syncs of everything (the kernel
    // sends FUSE none: without, the run is seen as a FUSE target sees it).
    Outcome Run(const Scenario& s, bool honourSyncfs);

    // Run with syncfs honoured and ignored (Windows: ignored alone, it makes
    // none); the figures go to standard output, each violation fails the test.
    void RunAndCheck(const std::string& what, const Scenario& s);

private:
    int RunInstall(const std::string& root, const Scenario& s, bool honourSyncfs);
    void RerunOn(const std::string& what, const Files& files, const std::vector<std::string>& folders,
                 const Scenario& s, Outcome& outcome);

    testsupport::TempFolder work;
    std::string dialogProgram;
    std::string windowsProgram;
    std::string wineRun;
};

} // namespace powercut
