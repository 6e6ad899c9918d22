// The real installer program copied into a package folder made here, with an
// Install.INI, a target install folder beside it, and the stand-in rebuild
// tool told to record its runs there (and nothing else), for the tests that
// run the program end to end. QUARNEL_BINARY names the program.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/TreeFixtures.h"
#include "support/Fixtures.h"

namespace treefixtures {

struct ProgramPackage {
    // `targetName` is the last component of the target folder.
    explicit ProgramPackage(const std::string& targetName)
        : target(targets / targetName), record(targets / "record.txt"),
          recordEnv("FAKE_KELVOST_RECORD", record), exitEnv("FAKE_KELVOST_EXIT", std::nullopt),
          sleepEnv("FAKE_KELVOST_SLEEP", std::nullopt), gateEnv("FAKE_KELVOST_WAIT_FOR", std::nullopt) {
        program = package / fs::path(QUARNEL_BINARY).filename().string();
        fs::copy_file(QUARNEL_BINARY, program);
        Put(package / "Install.INI", "[Install]\nVersion=1.00\n");
    }

    std::string Target(const std::string& relative) const {
        return testsupport::TempFolder::Native(target + "/" + relative);
    }
    std::string Marker() const { return Target("Protocol/ProtocolInstaller.txt"); }

    // The rebuild tool's runs so far, in order.
    std::vector<ToolRun> ToolRuns() const {
        std::vector<ToolRun> runs;
        for (const auto& lines : treefixtures::ToolRuns(record))
            runs.push_back(ParseRun(lines));
        return runs;
    }

    testsupport::TempFolder package;
    testsupport::TempFolder targets;
    std::string program;
    std::string target;
    std::string record;
    testsupport::ScopedEnv recordEnv, exitEnv, sleepEnv, gateEnv;
};

} // namespace treefixtures
