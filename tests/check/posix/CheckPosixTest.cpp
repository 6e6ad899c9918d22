// The checks that need what only the POSIX side has: the registry file
// named by QUARNEL_REGISTRY, symbolic links, names that differ only in case,
// and /dev/full for the real program's report.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "check/CheckFixtures.h"
#include "installer/check/QuarnelCheck.h"
#include "support/RunProgram.h"

using testsupport::PackageFolder;
using testsupport::ScopedEnv;
using testsupport::ScopedLanguage;

namespace fs = std::filesystem;

namespace {

using namespace checkfixtures;

// The codes of the whole JSON report (problems and copies left out) of a
// package that is clean but for the registry.
std::set<std::string> RegistryCodes() {
    PackageFolder package;
    package.WriteInstallIni("[Install]\nAppCount=1\nSearchMethod=GUID\n[Install@0]\nGUID={none}\nSRCCount=1\n"
                            "[Install@0SRC0]\nSRC=SRC\\V1\n");
    // The folder the ini names as its source and SRC/Tavorin both get a file, so that what the
    // report says can come down to the registry alone.
    testsupport::WriteFile(testsupport::TempFolder::Native(package.ExeFolder() + "SRC/V1/a"), "x");
    testsupport::WriteFile(testsupport::TempFolder::Native(package.ExeFolder() + "SRC/Tavorin/a"), "x");
    std::ostringstream out, err;
    const int code = RunCheck({"--json", package.ExeFolder()}, out, err);
    std::set<std::string> codes;
    // Reads the codes by text search, without a JSON parser. The marker "code":" is 8 characters
    // long, so after the step at stands on the first character of the value, and the value runs to
    // the next quote: "code":"no-registry" gives no-registry. The next search goes on from there
    // and ends the loop at npos. Being a set, codes holds a repeated code once.
    for (std::size_t at = 0; (at = out.str().find("\"code\":\"", at)) != std::string::npos;) {
        at += 8;
        codes.insert(out.str().substr(at, out.str().find('"', at) - at));
    }
    // The exit code has to agree with the report: no-registry is an error, while guid-not-found
    // alone still counts as clean.
    EXPECT_EQ(code, codes.count("no-registry") ? kCheckFoundError : kCheckClean) << out.str();
    return codes;
}

TEST(CheckPosix, ARegistryThatCannotBeReadIsAnError) {
    testsupport::TempFolder temp;
    const std::string garbage = temp / "garbage.reg";
    // A file that exists and can be read, but holds 5000 zero bytes and no REGEDIT4 header.
    testsupport::WriteFile(garbage, std::string(5000, '\0'));
    const std::string otherKey = temp / "other.reg";
    // A well-formed export that lacks the Uninstall key, as against the next file, which has the
    // key with no subkey in it.
    testsupport::WriteFile(otherKey,
                           "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\r\n\"A\"=\"b\"\r\n");
    const std::string good = temp / "good.reg";
    testsupport::WriteFile(good, "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\"
                                 "CurrentVersion\\Uninstall]\r\n");
    struct Case {
        const char* name;
        // No value and an empty value are cases of their own: no file named at all, and a name
        // that is empty.
        std::optional<std::string> registry;
        std::set<std::string> codes;
    };
    const Case cases[] = {
        {"none named", std::nullopt, {"no-registry"}},
        {"named empty", std::string(), {"no-registry"}},
        {"missing", temp / "missing.reg", {"no-registry"}},
        {"a folder", temp.path(), {"no-registry"}},
        {"not a registry file", garbage, {"no-registry"}},
        {"no Uninstall key", otherKey, {"no-registry"}},
        {"an empty Uninstall key: the GUID names no subkey", good, {"guid-not-found"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop, so the variable holds for this one case; it has to be alive
        // while RegistryCodes runs the check.
        ScopedEnv registry("QUARNEL_REGISTRY", c.registry);
        EXPECT_EQ(RegistryCodes(), c.codes);
    }
}

// Links and spellings: each case has one mistake.
TEST(CheckPosix, LinksAndSpellingsThatBreakAnInstall) {
    ScopedLanguage english(platform::Language::English);
    if (!english.Active())
        GTEST_SKIP() << "the fixtures are written with the English key names";
    testsupport::TempFolder outside;
    testsupport::WriteFile(outside / "a", "x");
    struct Case {
        const char* name;
        std::function<void(Package&)> make;
        Codes codes;
    };
    const std::string away = outside.path();
    const std::vector<Case> cases = {
        {"Install.INI a link to nothing",
         [](Package& p) {
             p.writeInstallIni = false;
             fs::create_symlink("nowhere", p.Path("Install.INI"));
         },
         {"unreadable"}},
        {"Install.INI a link to a file",
         [](Package& p) {
             p.writeInstallIni = false;
             p.after = [&p](const std::string&) {
                 p.folder.Write("real.ini", p.install.Text());
                 fs::create_symlink("real.ini", p.Path("Install.INI"));
             };
         },
         {"unreadable"}},
        {"Install.INI a FIFO",
         [](Package& p) {
             p.writeInstallIni = false;
             ASSERT_EQ(mkfifo(p.Path("Install.INI").c_str(), 0600), 0);
         },
         {"unreadable"}},
        {"a source folder that is a link to nothing",
         [](Package& p) {
             p.files = {"SRC/Tavorin/Protocol/ZORVA/ZORVA.dlm", "SRC/V2/Protocol/a.txt"};
             p.after = [&p](const std::string&) { fs::create_symlink("V9", p.Path("SRC/V3")); };
         },
         {"not-a-package-file"}},
        {"a source folder that links out of the package",
         [away](Package& p) {
             p.files = {"SRC/Tavorin/Protocol/ZORVA/ZORVA.dlm", "SRC/V2/Protocol/a.txt"};
             p.after = [&p, away](const std::string&) { fs::create_symlink(away, p.Path("SRC/V3")); };
         },
         {"not-a-package-file"}},
        {"a file in a tree that is a link to nothing",
         [](Package& p) {
             p.after = [&p](const std::string&) {
                 fs::create_symlink("gone.txt", p.Path("SRC/V3/Protocol/b.txt"));
             };
         },
         {"not-a-package-file"}},
        {"a file in a tree that is a link to a file outside",
         [away](Package& p) {
             p.after = [&p, away](const std::string&) {
                 fs::create_symlink(away + "a", p.Path("SRC/V3/Protocol/b.txt"));
             };
         },
         {"not-a-package-file"}},
        {"a FIFO in a tree",
         [](Package& p) {
             p.after = [&p](const std::string&) {
                 ASSERT_EQ(mkfifo(p.Path("SRC/V2/Protocol/pipe").c_str(), 0600), 0);
             };
         },
         {"not-a-package-file"}},
        {"a link loop in a tree",
         [](Package& p) {
             p.after = [&p](const std::string&) {
                 fs::create_symlink("..", p.Path("SRC/Tavorin/Protocol/loop"));
             };
         },
         {"not-a-package-file"}},
        {"a link to a sibling folder",
         [](Package& p) {
             p.after = [&p](const std::string&) { fs::create_symlink("../V2", p.Path("SRC/V3/v2")); };
         },
         {"not-a-package-file"}},
        {"Install.INI and INSTALL.INI",
         [](Package& p) {
             p.after = [&p](const std::string&) { p.folder.Write("INSTALL.INI", p.install.Text()); };
         },
         {"duplicate-file"}},
        {"Extend.INI and extend.ini",
         [](Package& p) { p.after = [&p](const std::string&) { p.folder.Write("extend.ini", p.extend); }; },
         {"duplicate-file"}},
        {"only INSTALL.INI is no duplicate",
         [](Package& p) {
             p.writeInstallIni = false;
             p.after = [&p](const std::string&) { p.folder.Write("INSTALL.INI", p.install.Text()); };
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Package package;
        c.make(package);
        EXPECT_EQ(package.Codes(), c.codes);
    }
}

// The real program: a report that cannot be written (a full disk) is exit 2,
// never a success.
TEST(CheckPosix, TheProgramExitsWithTwoWhenItsReportCannotBeWritten) {
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    testsupport::TempFolder temp;
    const std::string registry = temp / "good.reg";
    testsupport::WriteFile(registry, "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\"
                                     "CurrentVersion\\Uninstall]\r\n");
    // The program runs as a child process and takes the variable from its environment, so it is
    // set before the first run.
    ScopedEnv env("QUARNEL_REGISTRY", registry);
    PackageFolder package;
    package.WriteInstallIni("[Install]\nAppCount=1\nSearchMethod=GUID\n[Install@0]\nGUID={none}\nSRCCount=1\n"
                            "[Install@0SRC0]\nSRC=SRC\\V1\n");
    testsupport::WriteFile(testsupport::TempFolder::Native(package.ExeFolder() + "SRC/V1/a"), "x");
    const std::string program = QUARNEL_CHECK_BINARY;
    const auto run = [&](const std::string& arguments, const std::string& to) {
        // The program's path is the argument after the command text, which the shell sees as $0;
        // quoted, it stays one word whatever it contains. exec replaces the shell, so the exit
        // code is the program's own. The arguments are pasted in as shell text, which is why the
        // callers put quotes round the folder.
        return testsupport::RunProgram("/bin/sh", {"-c", "exec \"$0\" " + arguments + " >" + to, program});
    };
    // The same command with a working output comes first, to show that the 2 below is due to
    // /dev/full and not to the package.
    EXPECT_EQ(run("\"" + package.ExeFolder() + "\"", "/dev/null"), kCheckClean);
    EXPECT_EQ(run("\"" + package.ExeFolder() + "\"", "/dev/full"), kCheckUsage);
    EXPECT_EQ(run("--json \"" + package.ExeFolder() + "\"", "/dev/full"), kCheckUsage);
    EXPECT_EQ(run("--version", "/dev/full"), kCheckUsage);
    EXPECT_EQ(run("--version", "/dev/null"), kCheckClean);
}

} // namespace
