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
    std::string output; // and on standard output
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
// The same with the program's whole argument list (none: dialog mode).
FaultRun RunProgramWithFaults(const std::string& program, const std::vector<std::string>& arguments,
                              const std::string& workingFolder,
                              const std::map<std::string, std::string>& settings, int limitSeconds = 30);

// The package the harness installs (below SRC/Tavorin) and what the target
// holds before each run (the marker of an earlier run included).
const std::map<std::string, std::string>& HarnessPackage();
const std::map<std::string, std::string>& HarnessInstalled();

// True for a name that a copy of ours gives its temporary files.
bool IsTemporaryName(const std::string& relative);

// True when the file system of `folder` makes unnamed files (O_TMPFILE).
bool UnnamedFilesWork(const std::string& folder);

// A package and a target that is put back to its first state before each run.
struct HarnessFixture : treefixtures::ProgramPackage {
    // `installed`: what the target holds before each run.
    explicit HarnessFixture(const std::map<std::string, std::string>& installed = HarnessInstalled());
    // The target as before the first run; nothing else is touched.
    void ResetTarget();
    // Everything outside the target: the package folder, the target's
    // siblings and the folders added to `outsideFolders`.
    std::map<std::string, std::string> Outside() const;
    // Takes what is outside the target now as its state before every run
    // (after the fixture was completed).
    void KeepOutside() { outsideBefore = Outside(); }

    // The invariants of the files, whatever a run reports: no crash or
    // hang, every destination file old or new, none lost, no file that is in
    // neither the old target nor the package (unless `allowTemporary` and a
    // copy's temporary file), nothing outside the target changed.
    std::vector<std::string> CheckFiles(const FaultRun& run, bool allowTemporary) const;
    // What a killed run may leave under a temporary name: whole package
    // files only, and no more than one where unnamed files work (the one
    // between its link to the temporary name and the rename over its
    // destination). The number left is added to `left`.
    std::vector<std::string> CheckTemporaries(int& left) const;
    // True when every package file is in the target with its new contents.
    bool AllNew() const;
    // The package files that are not (missing or different).
    std::vector<std::string> NotNew() const;

    // The invariants after a run that ended on its own (`killed` false) or
    // was killed; each violation is one text. `allowTemporary`: files of
    // ours under a temporary name may be left (for a later run to remove).
    // `outcome` false: the exit code and the marker are not compared (with
    // two faults, the marker's own removal and its clean-up may both fail).
    std::vector<std::string> Check(const FaultRun& run, bool allowTemporary, bool outcome = true) const;

    std::map<std::string, std::string> installed;
    std::vector<std::string> outsideFolders;
    std::map<std::string, std::string> outsideBefore;
    // For the library's own files (counts, records): looked at by no check.
    testsupport::TempFolder scratch;
};

// What a run that was to be killed broke: the fixture's checks of a killed
// run, a run that ended on its own instead, and the files it left under a
// temporary name (their number added to `leftTemporary`). A template: a
// fixture may check with a Check of its own.
template <class Fixture>
std::vector<std::string> KilledRunViolations(const Fixture& f, const FaultRun& run, int& leftTemporary) {
    std::vector<std::string> found = f.Check(run, true);
    if (!run.killed)
        found.push_back("not killed (exit " + std::to_string(run.exitCode) + ")");
    for (const std::string& v : f.CheckTemporaries(leftTemporary))
        found.push_back(v);
    return found;
}

} // namespace faults
