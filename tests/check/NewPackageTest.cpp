// quarnel-check --new-package: a package folder made from an installed
// layout (real files in a temporary folder), and the cases where nothing may
// be made or left behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "installer/check/QuarnelCheck.h"
#include "support/Fixtures.h"

using testsupport::ReadFile;
using testsupport::TempFolder;
using testsupport::WriteFile;

namespace {

// Builds small installed layouts in a temporary folder, has MakeNewPackage turn them into a
// package folder, and reads the files back. MakeNewPackage gets the folder the program sits in,
// from which it has to find the templates, the installer and the driver module, and then the
// destination. A success is kCheckClean with the files' contents at their package paths. A refusal
// is kCheckUsage with a message in err, nothing in out and the destination as it was before the
// call.
const std::vector<std::string> kTemplates{"Install.INI", "Extend.INI", "InstallList.txt"};

// The Linux packages' layout under `prefix/`: bin/quarnel,
// share/quarnel/package-template/, lib/quarnel/ZORVA.so.
void MakeLinuxLayout(const TempFolder& t) {
    // Each template holds its own name, so one copied under another's name fails the comparison.
    for (const std::string& name : kTemplates)
        WriteFile(t / ("prefix/share/quarnel/package-template/" + name), "template " + name + "\n");
    WriteFile(t / "prefix/bin/quarnel", "installer program\n");
    WriteFile(t / "prefix/lib/quarnel/ZORVA.so", "driver module\n");
}

} // namespace

TEST(NewPackage, IsMadeFromTheLinuxLayout) {
    TempFolder t;
    MakeLinuxLayout(t);
    std::ostringstream out, err;
    // ASSERT ends the test here on a failure, with the collected error text, before files that
    // were not made are read.
    ASSERT_EQ(MakeNewPackage(t / "prefix/bin", t / "new", out, err), kCheckClean) << err.str();
    for (const std::string& name : kTemplates)
        EXPECT_EQ(ReadFile(t / ("new/" + name)), "template " + name + "\n") << name;
    EXPECT_EQ(ReadFile(t / "new/quarnel"), "installer program\n");
    // The module changes place: lib/quarnel/ZORVA.so of the layout has to arrive under the
    // SRC/Tavorin path that a package keeps it in.
    EXPECT_EQ(ReadFile(t / "new/SRC/Tavorin/Protocol/ZORVA/ZORVA.so"), "driver module\n");
    EXPECT_NE(out.str().find("quarnel-check " + t / "new"), std::string::npos) << out.str();
    EXPECT_EQ(err.str(), "");
}

TEST(NewPackage, IsMadeFromTheWindowsZip) {
    // The zip is a package itself, with the check in its tools/ folder.
    TempFolder t;
    for (const std::string& name : kTemplates)
        WriteFile(t / ("zip/" + name), "zip " + name + "\n");
    WriteFile(t / "zip/Quarnel.exe", "installer program\n");
    WriteFile(t / "zip/SRC/Tavorin/Protocol/ZORVA/ZORVA.dlm", "driver module\n");
    // Puts zip/tools on the disk. That folder, not zip itself, is passed as the program's, so the
    // package has to be found one level up.
    WriteFile(t / "zip/tools/QuarnelCheck.exe", "");
    std::ostringstream out, err;
    ASSERT_EQ(MakeNewPackage(t / "zip/tools", t / "new", out, err), kCheckClean) << err.str();
    EXPECT_EQ(ReadFile(t / "new/Install.INI"), "zip Install.INI\n");
    EXPECT_EQ(ReadFile(t / "new/Quarnel.exe"), "installer program\n");
    EXPECT_EQ(ReadFile(t / "new/SRC/Tavorin/Protocol/ZORVA/ZORVA.dlm"), "driver module\n");
}

TEST(NewPackage, MakesNothingAndReplacesNothingWhenItCannot) {
    struct Case {
        const char* what;
        void (*prepare)(const TempFolder&);
        const char* message;
        // Whether the destination must exist after the call; the cases that set this also create
        // it beforehand.
        bool destinationWasThere;
    };
    const Case cases[] = {
        {"an existing, even empty, folder is never filled",
         [](const TempFolder& t) {
             MakeLinuxLayout(t);
             std::filesystem::create_directory(t / "new");
         },
         "exists already", true},
        {"an existing file is not replaced",
         [](const TempFolder& t) {
             MakeLinuxLayout(t);
             WriteFile(t / "new", "someone's file\n");
         },
         "exists already", true},
        {"no installed layout beside the program",
         [](const TempFolder& t) { WriteFile(t / "prefix/bin/quarnel-check", ""); },
         "no installed package template", false},
        {"a template missing part way: what was made goes again",
         [](const TempFolder& t) {
             MakeLinuxLayout(t);
             // The rest of the layout stays, so the call gets past finding the templates and fails
             // while copying. The destination must not exist afterwards.
             std::filesystem::remove(t / "prefix/share/quarnel/package-template/InstallList.txt");
         },
         "cannot be copied", false},
        {"the parent folder does not exist",
         [](const TempFolder& t) {
             MakeLinuxLayout(t);
             std::filesystem::remove(t / "new");
         },
         "cannot be made", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder t;
        c.prepare(t);
        // The message also picks the destination: the parent-folder case uses missing/new, and
        // nothing creates missing. A changed message text has to be changed here too.
        const std::string destination =
            std::string(c.message) == "cannot be made" ? t / "missing/new" : t / "new";
        // Taken before the call: a file is later compared by its content, a folder by still being
        // empty.
        const bool file = std::filesystem::is_regular_file(destination);
        const auto before = file ? ReadFile(destination) : std::nullopt;
        std::ostringstream out, err;
        EXPECT_EQ(MakeNewPackage(t / "prefix/bin", destination, out, err), kCheckUsage);
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
        EXPECT_EQ(out.str(), "");
        EXPECT_EQ(std::filesystem::exists(destination), c.destinationWasThere);
        if (c.destinationWasThere) {
            if (file) {
                EXPECT_EQ(ReadFile(destination), before);
            } else {
                EXPECT_TRUE(std::filesystem::is_empty(destination));
            }
        }
    }
}

TEST(NewPackage, TakesOneFolderAndNothingElse) {
    std::ostringstream out, err;
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{"--new-package"},
                                               {"--new-package", ""},
                                               {"--new-package", "a", "b"},
                                               {"--json", "--new-package", "a"}}) {
        // err is shared by the rounds; if it kept its text, the message of an earlier round would
        // satisfy the search in a later one.
        err.str("");
        EXPECT_EQ(RunCheck(arguments, out, err), kCheckUsage);
        EXPECT_NE(err.str().find("--new-package takes one folder"), std::string::npos) << err.str();
    }
}
