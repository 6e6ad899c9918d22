// A package with the real installer program, a target that already holds a
// user's installed files, and the checks that nothing of them is lost or
// torn, for the fault tests.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/TreeFixtures.h"
#include "startup/ProgramPackage.h"
#include "support/Fixtures.h"
#include "support/RunProgram.h"

namespace faults {

namespace fs = std::filesystem;
using testsupport::TempFolder;

// The package tree that every fault test installs: a driver, its database
// entry and a text, a few hundred bytes each, plus the list for the tool.
inline const std::map<std::string, std::string>& PackageFiles() {
    static const std::map<std::string, std::string> files = {
        {"Protocol/ZORVA/ZORVA.dlm", std::string(300, 'D')},
        {"Protocol/ZORVA/ZORVA.xml", "<driver name=\"ZORVA\"/>"},
        {"readme.txt", "read me"},
    };
    return files;
}

// What the user already has in the target: older versions of two package
// files and a file of the user's own.
inline const std::map<std::string, std::string>& InstalledFiles() {
    static const std::map<std::string, std::string> files = {
        {"Protocol/ZORVA/ZORVA.dlm", std::string(200, 'o')},
        {"readme.txt", "old read me"},
        {"Projects/plant.prj", std::string(1000, 'p')},
    };
    return files;
}

// The installer's rollback journal at the top of a target: its own, no file
// of the user's or of the package.
inline bool InJournal(const std::string& relative) {
    return relative.compare(0, 18, ".quarnel-rollback/") == 0;
}

// The files below `folder` (relative paths with '/') and their contents,
// without the installer's rollback journal.
inline std::map<std::string, std::string> Snapshot(const std::string& folder) {
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec))
            continue;
        std::string relative = fs::relative(it->path(), folder, ec).generic_string();
        if (InJournal(relative))
            continue;
        auto bytes = testsupport::ReadFile(it->path().string());
        files[relative] = bytes ? *bytes : "<unreadable>";
    }
    return files;
}

struct FaultTest : ::testing::Test, treefixtures::ProgramPackage {
    // `targetName` is the last component of the target folder.
    explicit FaultTest(const std::string& targetName = "Editor 5") : ProgramPackage(targetName) {
        for (const auto& [name, bytes] : PackageFiles())
            treefixtures::Put(package / ("SRC/Tavorin/" + name), bytes, -2);
        for (const auto& [name, bytes] : InstalledFiles())
            treefixtures::Put(Target(name), bytes, -10);
    }

    // Moves the target, with everything in it, to `name` beside it.
    void Retarget(const std::string& name) {
        const std::string moved = targets / name;
        fs::rename(target, moved);
        target = moved;
    }

    int Install() const { return testsupport::RunProgram(program, {"/p" + target}, targets.path()); }

    // After a failed run: every file the user had is there with its old
    // contents, nothing else but whole package files was added, and no
    // temporary file of a copy is left anywhere in the target. The marker
    // is each test's to check.
    void ExpectNothingLostOrTorn() const {
        const auto now = Snapshot(target);
        for (const auto& [name, bytes] : InstalledFiles()) {
            auto found = now.find(name);
            ASSERT_NE(found, now.end()) << name << " was lost";
            const auto package = PackageFiles().find(name);
            const bool replacedWhole = package != PackageFiles().end() && found->second == package->second;
            EXPECT_TRUE(found->second == bytes || replacedWhole) << name << " is torn";
        }
        for (const auto& [name, bytes] : now) {
            if (InstalledFiles().count(name) || name == "Protocol/ProtocolInstaller.txt")
                continue;
            const auto package = PackageFiles().find(name);
            ASSERT_NE(package, PackageFiles().end()) << "stray file " << name;
            EXPECT_EQ(bytes, package->second) << name << " is torn";
        }
    }

    // After a successful run: every package file whole, the user's own file
    // untouched, and the marker there.
    void ExpectInstalled() const {
        const auto now = Snapshot(target);
        for (const auto& [name, bytes] : PackageFiles())
            EXPECT_EQ(now.count(name) ? now.at(name) : "<missing>", bytes) << name;
        EXPECT_EQ(now.at("Projects/plant.prj"), InstalledFiles().at("Projects/plant.prj"));
        EXPECT_TRUE(treefixtures::Exists(Marker()));
    }
};

// Makes a file of the package unreadable for the life of the object, in the
// way the platform allows (platform folders of this test area).
class UnreadableFile {
public:
    explicit UnreadableFile(const std::string& path);
    ~UnreadableFile();
    UnreadableFile(const UnreadableFile&) = delete;
    UnreadableFile& operator=(const UnreadableFile&) = delete;
    // False when the platform gave no way to make it unreadable.
    bool Made() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl;
};

} // namespace faults
