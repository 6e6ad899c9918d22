// The installer's /p mode run under the preloaded fault library
// (tool/IoFaults.cpp): a package, a target that already holds a user's
// files and an earlier run's marker, and the checks that every run must
// pass whatever call failed or wherever it was killed.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "FaultFixtures.h"

namespace faults {

// What one run under the library did.
struct FaultRun {
    bool started = false;
    bool hung = false;
    bool killed = false; // ended by a signal
    int signal = 0;
    int exitCode = -1;
    std::string errors; // what the run wrote on standard error
};

// A setting of RunWithFaults that is no variable: the run's limit of open
// files (soft and hard), so that it cannot be raised.
constexpr const char* kOpenFilesLimit = "open files";

// Runs `program /pTARGET` in `workingFolder` with the library preloaded and
// `settings` (QUARNEL_FAULT_...) added to the environment; a run that takes
// longer than `limitSeconds` is killed and reported as hung.
FaultRun RunWithFaults(const std::string& program, const std::string& target,
                       const std::string& workingFolder, const std::map<std::string, std::string>& settings,
                       int limitSeconds = 30);

// The package the harness installs (below SRC/Tavorin) and what the target
// holds before each run (the marker of an earlier run included).
const std::map<std::string, std::string>& HarnessPackage();
const std::map<std::string, std::string>& HarnessInstalled();

// True for a name that a copy of ours gives its temporary files.
bool IsTemporaryName(const std::string& relative);

// A package and a target that is put back to its first state before each run.
struct HarnessFixture : treefixtures::ProgramPackage {
    HarnessFixture();
    // The target as before the first run; nothing else is touched.
    void ResetTarget();
    // Everything outside the target: the package folder and the target's siblings.
    std::map<std::string, std::string> Outside() const;

    // The invariants after a run that ended on its own (`killed` false) or
    // was killed; each violation is one text. `allowTemporary`: files of
    // ours under a temporary name may be left (for a later run to remove).
    // `outcome` false: the exit code and the marker are not compared (with
    // two faults, the marker's own removal and its clean-up may both fail).
    std::vector<std::string> Check(const FaultRun& run, bool allowTemporary, bool outcome = true) const;

    std::map<std::string, std::string> outsideBefore;
    // For the library's own files (counts, records): looked at by no check.
    testsupport::TempFolder scratch;
};

} // namespace faults
