// One install through the setup dialog, run by the real program's start-up
// with the test driver clicking (tool/DialogRun.cpp), under the preloaded
// fault library: every file-system call of the run failed in turn with EIO
// and with ENOSPC, and the run killed after every call and followed by a
// clean run. After each: no crash or hang, no dialog left waiting, every
// destination file old or new, no file lost or left over, nothing outside
// the target changed; a row whose Status says completed (or a success
// summary) has every package file in place; a run after a kill finishes the
// install. A violation names the call number and errno that repeat it.
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FaultRuns.h"

using namespace faults;

namespace {

// What the driver saw of one run (tool/DialogRun.cpp's report).
struct DialogReport {
    bool complete = false; // the report's last line came
    bool clicked = false;
    std::vector<std::string> statuses;
    std::string summary;
    bool stalled = false;
};

DialogReport ReadReport(const std::string& output) {
    DialogReport report;
    std::istringstream lines(output);
    std::string word, value;
    while (lines >> word >> value) {
        if (word == "install")
            report.clicked = value == "clicked";
        else if (word == "status")
            report.statuses.push_back(value);
        else if (word == "summary")
            report.summary = value;
        else if (word == "stalled")
            report.stalled = value == "yes";
        else if (word == "exit")
            report.complete = true;
    }
    return report;
}

// The package of the /p harness, found by the dialog through one installed
// copy in the registry file; the target holds the user's files (no marker:
// the dialog neither makes nor reads one).
struct DialogHarness : HarnessFixture {
    DialogHarness() : HarnessFixture(InstalledFiles()) {
        program = package / "quarnel-dialog";
        fs::copy_file(DIALOG_RUN_PROGRAM, program);
        treefixtures::Put(package / "Install.INI",
                          "[Install]\nVersion=1.00\nAppCount=1\nSearchMethod=DisplayName\n"
                          "Maker_en=M1\nProtocol_en=Serial\n[Install@0]\nSearchString_en=Editor\n"
                          "SRCCount=1\n[Install@0SRC0]\nSRC=SRC/Tavorin\n");
        treefixtures::Put(registry / "uninstall.reg",
                          "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\"
                          "Uninstall]\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\"
                          "Uninstall\\Editor5]\n\"DisplayName\"=\"Editor 5\"\n\"InstallLocation\"=\"" +
                              target + "\"\n\"DisplayVersion\"=\"1.00\"\n\n");
        fs::create_directories(shared / "documents");
        fs::create_directories(shared / "appdata");
        outsideFolders = {registry.path(), shared.path()};
        KeepOutside();
    }

    std::map<std::string, std::string> Settings() const {
        // The harness cannot see what a sync did (see FaultHarnessTest.cpp).
        return {{"QUARNEL_FAULT_SKIP_SYNC", "1"},
                {"QUARNEL_REGISTRY", registry / "uninstall.reg"},
                {"QUARNEL_COMMON_DOCUMENTS", shared / "documents"},
                {"QUARNEL_COMMON_APPDATA", shared / "appdata"}};
    }

    FaultRun Run(std::map<std::string, std::string> settings) const {
        for (const auto& [name, value] : Settings())
            settings[name] = value;
        return RunProgramWithFaults(program, {}, targets.path(), settings);
    }

    // The invariants of a run that failed or was killed.
    std::vector<std::string> Check(const FaultRun& run, bool allowTemporary) const {
        std::vector<std::string> violations = CheckFiles(run, allowTemporary);
        if (run.killed)
            return violations;
        const DialogReport report = ReadReport(run.output);
        if (!report.complete)
            violations.push_back("exit " + std::to_string(run.exitCode) + " without the driver's report");
        if (report.stalled)
            violations.push_back("a dialog waited for input that never came");
        std::string notNew;
        for (const std::string& name : NotNew())
            notNew += " " + name;
        for (const std::string& status : report.statuses)
            if (status == "completed" && !notNew.empty())
                violations.push_back("a row says completed with package files missing or different:" +
                                     notNew);
        if (report.summary == "success" && !notNew.empty())
            violations.push_back("the summary says success with package files missing or different:" +
                                 notNew);
        if (report.clicked && run.exitCode == 0 && report.statuses != std::vector<std::string>{"completed"})
            violations.push_back("exit 0 after an install that did not complete");
        return violations;
    }

    // A run without faults must install: the row completed, every file new,
    // nothing left under a temporary name.
    std::vector<std::string> CleanRun() const {
        const FaultRun run = Run({});
        std::vector<std::string> violations = Check(run, false);
        const DialogReport report = ReadReport(run.output);
        if (!report.clicked || report.statuses != std::vector<std::string>{"completed"} ||
            report.summary != "success" || run.exitCode != 0)
            violations.push_back("the install did not complete (exit " + std::to_string(run.exitCode) +
                                 "; report: " + run.output + "; errors: " + run.errors + ")");
        return violations;
    }

    testsupport::TempFolder registry;
    testsupport::TempFolder shared;
};

std::string Describe(const std::string& what, const std::vector<std::string>& violations) {
    std::string text = "dialog run, " + what + ":";
    for (const std::string& v : violations)
        text += " " + v + ";";
    return text;
}

// The number of calls of a whole dialog run without faults.
long CountCalls(DialogHarness& f) {
    f.ResetTarget();
    const std::string countFile = f.scratch / "calls.txt";
    const FaultRun run = f.Run({{"QUARNEL_FAULT_COUNT_FILE", countFile}});
    const DialogReport report = ReadReport(run.output);
    EXPECT_TRUE(report.clicked && report.statuses == std::vector<std::string>{"completed"})
        << "exit " << run.exitCode << "\n"
        << run.output << run.errors;
    EXPECT_EQ(run.exitCode, 0);
    const auto violations = f.Check(run, false);
    EXPECT_TRUE(violations.empty()) << Describe("without faults", violations);
    std::ifstream in(countFile);
    long calls = 0;
    in >> calls;
    return calls;
}

void FailEveryCall(int error) {
    DialogHarness f;
    const long calls = CountCalls(f);
    ASSERT_GT(calls, 20) << "the library counted no calls: is it preloaded?";
    int failedInstalls = 0, notReached = 0;
    std::vector<std::string> violations;
    for (long n = 1; n <= calls; ++n) {
        f.ResetTarget();
        const FaultRun run =
            f.Run({{"QUARNEL_FAULT_AT", std::to_string(n)}, {"QUARNEL_FAULT_ERRNO", std::to_string(error)}});
        const DialogReport report = ReadReport(run.output);
        notReached += !report.clicked;
        failedInstalls += report.clicked && report.statuses != std::vector<std::string>{"completed"};
        const auto found = f.Check(run, false);
        if (!found.empty())
            violations.push_back(Describe(
                "QUARNEL_FAULT_AT=" + std::to_string(n) + " QUARNEL_FAULT_ERRNO=" + std::to_string(error) +
                    " (" + std::strerror(error) + "), exit " + std::to_string(run.exitCode),
                found));
    }
    std::cout << "dialog run, " << std::strerror(error) << ": " << calls << " calls, " << calls << " runs; "
              << failedInstalls << " installs ended failed, " << notReached
              << " ended before the install could be clicked" << std::endl;
    for (const std::string& v : violations)
        ADD_FAILURE() << v;
}

} // namespace

TEST(DialogFaultHarness, EveryCallFailedInTurnWithEio) {
    FailEveryCall(EIO);
}

TEST(DialogFaultHarness, EveryCallFailedInTurnWithEnospc) {
    FailEveryCall(ENOSPC);
}

TEST(DialogFaultHarness, KilledAfterEveryCallThenACleanRunFinishes) {
    DialogHarness f;
    const long calls = CountCalls(f);
    ASSERT_GT(calls, 20);
    int kills = 0, leftTemporary = 0;
    std::vector<std::string> violations;
    for (long n = 1; n <= calls; ++n) {
        f.ResetTarget();
        const FaultRun run = f.Run({{"QUARNEL_FAULT_KILL_AFTER", std::to_string(n)}});
        kills += run.killed;
        const std::string what = "QUARNEL_FAULT_KILL_AFTER=" + std::to_string(n);
        const auto found = KilledRunViolations(f, run, leftTemporary);
        if (!found.empty())
            violations.push_back(Describe(what, found));
        const auto after = f.CleanRun();
        if (!after.empty())
            violations.push_back(Describe(what + ", then a clean run", after));
    }
    std::cout << "dialog run: " << calls << " calls, " << kills << " kills, each followed by a clean run; "
              << leftTemporary << " killed runs left a file under a temporary name" << std::endl;
    for (const std::string& v : violations)
        ADD_FAILURE() << v;
}
