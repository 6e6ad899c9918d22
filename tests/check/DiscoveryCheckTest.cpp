// The discovery report of quarnel-check: installed copies in the registry
// the installer reads (a registry file on POSIX, the Wine registry under
// Wine), the targets the check lists and the reasons it gives for the rest,
// and its agreement with the installer's own acquisition.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <streambuf>
#include <string>
#include <tuple>
#include <vector>

#include "discovery/UninstallFixture.h"
#include "installer/check/DiscoveryCheck.h"
#include "installer/check/QuarnelCheck.h"
#include "installer/discovery/TargetSearch.h"
#include "installer/log/JsonText.h"
#include "package/PackageFixtures.h"
#include "support/RunProgram.h"

using testsupport::PackageFolder;
using testsupport::ScopedLanguage;
using testsupport::UninstallFixture;
using testsupport::UninstallValues;

namespace {

// Adds a one-byte file to the package. The relative path is joined straight onto ExeFolder(), so
// this relies on that folder's name ending in a separator. The content does not matter to these
// tests, which look only at whether files are there and how many.
void PutFile(const PackageFolder& package, const std::string& relative) {
    testsupport::WriteFile(testsupport::TempFolder::Native(package.ExeFolder() + relative), "x");
}

// Two applications over six subkeys: every decision of the display-name
// search once at least.
struct DisplayNameFixture {
    DisplayNameFixture() {
        // The tag is in both applications' search strings and in each display name below, so
        // copies of other programs cannot match. Application 0 asks for "Editor" and the tag
        // together, application 1 for the tag alone, which lets application 1 take up copies that
        // application 0 refuses.
        const std::string& tag = registry.Tag();
        package.WriteInstallIni("[Install]\nVersion=1.00\nAppCount=2\nSearchMethod=DisplayName\n"
                                "[Install@0]\nSearchString_en=Editor," +
                                tag + "\nSearchString_ja=Editor," + tag +
                                "\nExcludeString_en=Trial\nExcludeString_ja=Trial\n"
                                "SupportVersion=2.00\nSRCCount=1\nUpdateInfo=ON\n"
                                "[Install@0SRC0]\nSupportVerLast=3.00\nSRC=SRC\\V2\n"
                                "[Install@1]\nSearchString_en=" +
                                tag + "\nSearchString_ja=" + tag +
                                "\nSRCCount=1\nShareFolder=CSIDL_COMMON_APPDATA\nTavorin=Data\n"
                                "[Install@1SRC0]\nSupportVerOld=2.00\nSRC=SRC\\V3\n");
        // These files set the counts the tests expect: two for SRC/V2, where the one in sub shows
        // that subfolders are counted, and one for SRC/V3. SRC/Tavorin is there because a package
        // without it draws a warning.
        PutFile(package, "SRC/Tavorin/a");
        PutFile(package, "SRC/V2/a");
        PutFile(package, "SRC/V2/sub/b");
        PutFile(package, "SRC/V3/a");
        // Versions compare as numbers, 2.10 as 210. Application 0 holds sources for 200 to 299: it
        // takes k1, refuses k2 for "Trial", k3 for repeating k1's name and folder although its
        // version differs, k4 because 150 is below 200, and k5 for lacking "Editor". Application 1
        // then takes k2, k4 and k5, but its source starts at 200, so only k2 gets a source folder.
        k1 = registry.Add(UninstallValues("Editor " + tag, "C:\\A", "2.10"));
        k2 = registry.Add(UninstallValues("Editor " + tag + " Trial", "C:\\B", "2.10"));
        k3 = registry.Add(UninstallValues("Editor " + tag, "C:\\A", "2.20"));
        k4 = registry.Add(UninstallValues("Editor " + tag + " Old", "C:\\C", "1.50"));
        k5 = registry.Add(UninstallValues("Viewer " + tag, "C:\\D", "1.0"));
        // With no display name there is nothing to match against either application, so this copy
        // is reported once, with no application number.
        k6 = registry.Add(UninstallValues(std::nullopt, "C:\\E", "2.10"));
    }

    // This fixture's part of the report (under Wine the registry holds
    // other programs' subkeys too).
    std::vector<CheckTarget> Targets(const CheckReport& report) const {
        // Filters by display name, since a target carries no subkey name here. The report's order
        // is kept, because the tests compare by position.
        std::vector<CheckTarget> mine;
        for (const CheckTarget& t : report.targets)
            if (t.target.displayName.find(registry.Tag()) != std::string::npos)
                mine.push_back(t);
        return mine;
    }
    std::vector<std::tuple<std::optional<unsigned>, std::string, std::string>>
    Dropped(const CheckReport& report) const {
        // Filters by subkey name, which starts with the tag, and not by display name: k6 has none
        // and would be lost. The message is left out of the tuple so that whole rows can be
        // compared for code and order; its text is tested apart.
        std::vector<std::tuple<std::optional<unsigned>, std::string, std::string>> mine;
        for (const CheckDropped& d : report.dropped)
            if (d.key.rfind(registry.Tag(), 0) == 0)
                mine.emplace_back(d.application, d.key, d.code);
        return mine;
    }

    // Both members must outlive every search a test makes, as they hold the registry entries and
    // the package folder being read. The k strings are the subkey names, numbered in the order the
    // copies were added.
    UninstallFixture registry;
    PackageFolder package;
    std::string k1, k2, k3, k4, k5, k6;
};

// Expected source folders are written with backslashes, as Install.INI has them, and converted
// here to the form the report carries on this platform.
std::string Native(const std::string& folder) {
    return testsupport::PackageFolderName(folder);
}

TEST(DiscoveryCheck, ListsTheTargetsAndSaysWhyEveryOtherCopyWasLeftOut) {
    ScopedLanguage english(platform::Language::English);
    // The searches read the SearchString key of the active language, so without English the
    // expectations below would not hold.
    if (!english.Active())
        GTEST_SKIP() << "the fixture is written with the English key names";
    DisplayNameFixture f;
    const std::string& tag = f.registry.Tag();
    CheckReport report;
    CheckDiscovery(f.package.ExeFolder(), report);

    const std::vector<CheckTarget> targets = f.Targets(report);
    ASSERT_EQ(targets.size(), 4u);
    struct Expected {
        unsigned app;
        std::string name, folder, source;
        int files;
    };
    // Application 0's target comes first. Within application 1 the order is Old, Trial, Viewer,
    // which is by name and not the order of adding (Trial, Old, Viewer). An empty source marks the
    // two copies whose versions, 150 and 100, lie below that application's only source range.
    const std::vector<Expected> expected = {{0, "Editor " + tag, "C:\\A", Native("SRC\\V2"), 2},
                                            {1, "Editor " + tag + " Old", "C:\\C", "", 0},
                                            {1, "Editor " + tag + " Trial", "C:\\B", Native("SRC\\V3"), 1},
                                            {1, "Viewer " + tag, "C:\\D", "", 0}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(targets[i].application, expected[i].app);
        EXPECT_EQ(targets[i].target.displayName, expected[i].name);
        EXPECT_EQ(targets[i].target.installFolder, expected[i].folder);
        EXPECT_EQ(targets[i].target.sourceFolder, expected[i].source);
        // Only [Install@0] has UpdateInfo=ON.
        EXPECT_EQ(targets[i].target.updateDriverInfo, expected[i].app == 0);
        // Only [Install@1] sets ShareFolder; application 0 shows the default used when the key is
        // absent.
        EXPECT_EQ(targets[i].target.shareFolder,
                  expected[i].app == 0 ? "CSIDL_COMMON_DOCUMENTS" : "CSIDL_COMMON_APPDATA");
        // A target without a source folder counts the package folder itself, as the dialog does.
        if (!expected[i].source.empty()) {
            EXPECT_EQ(targets[i].target.fileCount, expected[i].files);
        }
    }

    using Row = std::tuple<std::optional<unsigned>, std::string, std::string>;
    // Rows are grouped by application, then follow the order of adding, with the copy that belongs
    // to no application last. Being listed here does not always mean being absent from the
    // targets: k4 and k5 are offered by application 1 and still get a row for their missing source
    // folder. k1 and k3 are duplicates there because application 0 already took that name and
    // folder.
    const std::vector<Row> dropped = {
        {0u, f.k2, "excluded"},
        {0u, f.k3, "duplicate"},
        {0u, f.k4, "too-old"},
        {0u, f.k5, "no-match"},
        {1u, f.k1, "duplicate"},
        {1u, f.k3, "duplicate"},
        {1u, f.k4, "no-source-folder"},
        {1u, f.k5, "no-source-folder"},
        {std::nullopt, f.k6, "no-display-name"},
    };
    EXPECT_EQ(f.Dropped(report), dropped);
    for (const CheckDropped& d : report.dropped)
        EXPECT_FALSE(d.message.empty()) << d.code;
    // The message must name the exclude token that matched, so that a user can find it in
    // Install.INI. k2 has a single row, as application 1 accepts it.
    for (const CheckDropped& d : report.dropped)
        if (d.key == f.k2) {
            EXPECT_NE(d.message.find("\"Trial\""), std::string::npos) << d.message;
        }
}

// No language guard is needed, because this package uses no key that depends on the language.
TEST(DiscoveryCheck, TheGuidSearchReportsAGuidThatNamesNoSubkey) {
    UninstallFixture registry;
    PackageFolder package;
    // Only the first GUID becomes a subkey; the second is generated but never added, so
    // application 1 must fail to find it.
    const std::string present = registry.NewGuid();
    const std::string absent = registry.NewGuid();
    registry.AddSubkey(present, UninstallValues("Editor " + registry.Tag(), "C:\\A", "2.10"));
    package.WriteInstallIni("[Install]\nAppCount=2\nSearchMethod=GUID\n[Install@0]\nGUID=" + present +
                            "\n[Install@1]\nGUID=" + absent + "\n");
    CheckReport report;
    CheckDiscovery(package.ExeFolder(), report);
    // The whole report can be counted without filtering by tag, even in a registry shared with
    // other programs, since the GUID search concerns only the subkeys that Install.INI names.
    ASSERT_EQ(report.targets.size(), 1u);
    EXPECT_EQ(report.targets[0].application, 0u);
    EXPECT_EQ(report.targets[0].target.displayName, "Editor " + registry.Tag());
    // No source section: kept with an empty source folder, and said so.
    ASSERT_EQ(report.dropped.size(), 2u);
    EXPECT_EQ(report.dropped[0].code, "no-source-folder");
    EXPECT_EQ(report.dropped[0].key, present);
    EXPECT_EQ(report.dropped[1].code, "guid-not-found");
    EXPECT_EQ(report.dropped[1].application, std::optional<unsigned>(1));
    EXPECT_EQ(report.dropped[1].key, absent);
}

// The check lists what the installer's own acquisition lists: the same
// records in the same order with the same source folders. QUARNEL_CHECK_PACKAGE
// points the test at another package folder (with QUARNEL_REGISTRY on POSIX),
// such as the demo or the benchmark's.
TEST(DiscoveryCheck, AgreesWithTheInstallersAcquisition) {
    // Optional, yet declared out here, because the fixture must stay alive until both searches
    // below have run, and must not be built at all when another package is given.
    std::optional<DisplayNameFixture> fixture;
    std::string folder;
    if (const char* other = std::getenv("QUARNEL_CHECK_PACKAGE")) {
        folder = other;
        // A folder from the environment may lack the final separator that ExeFolder() supplies in
        // the other branch.
        platform::AddTrailingSeparator(folder);
    } else {
        ScopedLanguage english(platform::Language::English);
        if (!english.Active())
            GTEST_SKIP() << "the fixture is written with the English key names";
        fixture.emplace();
        folder = fixture->package.ExeFolder();
    }
    TargetList installer;
    QuietProgress progress;
    // Both searches read the same registry and folder one after the other, so their full lists can
    // be compared without picking out the fixture's copies.
    ASSERT_TRUE(AcquireTargets(folder, installer, progress));
    CheckReport report;
    CheckDiscovery(folder, report);
    // Stops the test on a difference in length, as the loop indexes both lists with the
    // installer's count.
    ASSERT_EQ(report.targets.size(), installer.size());
    for (std::size_t i = 0; i < installer.size(); ++i) {
        SCOPED_TRACE(i);
        const TargetInfo& check = report.targets[i].target;
        EXPECT_EQ(check.displayName, installer[i].displayName);
        EXPECT_EQ(check.installFolder, installer[i].installFolder);
        EXPECT_EQ(check.sourceFolder, installer[i].sourceFolder);
        EXPECT_EQ(check.updateDriverInfo, installer[i].updateDriverInfo);
        EXPECT_EQ(check.installManual, installer[i].installManual);
        EXPECT_EQ(check.shareFolder, installer[i].shareFolder);
        EXPECT_EQ(check.shareSubfolder, installer[i].shareSubfolder);
    }
    // Two empty lists agree as well. The printed counts show how much a run against another
    // package really compared; the fixture alone gives four targets.
    std::printf("agreement on %zu targets, %zu left out\n", installer.size(), report.dropped.size());
}

// Both outputs of the whole check, run in this process.
TEST(QuarnelCheck, WritesTheReportAsLinesOrAsJson) {
    ScopedLanguage english(platform::Language::English);
    if (!english.Active())
        GTEST_SKIP() << "the fixture is written with the English key names";
    DisplayNameFixture f;
    const std::string& tag = f.registry.Tag();
    // Both runs share err, so the one test for an empty string covers the two: findings belong in
    // the report, even when the exit code signals an error.
    std::ostringstream human, json, err;
    // Versions 3.00 and above of application 0, and below 2.00 of
    // application 1, have no source: errors, and so are the two copies the
    // installer offers with no source folder.
    EXPECT_EQ(RunCheck({f.package.ExeFolder()}, human, err), kCheckFoundError);
    EXPECT_EQ(RunCheck({"--json", f.package.ExeFolder()}, json, err), kCheckFoundError);
    EXPECT_EQ(err.str(), "");

    for (const std::string& line : std::vector<std::string>{
             "\nInstall.INI:11: error: [Install@0] SRCCount: installed versions numbered 300 and above are "
             "supported (SupportVersion reads as 200) but no source section's range holds them",
             "\nInstall.INI:19: error: [Install@1] SRCCount: installed versions numbered 0 to 199 are "
             "supported",
             "\nInstall.INI:19: error: [Install@1] SRCCount: the installed copy \"Editor " + tag +
                 " Old\" (subkey \"" + f.k4 +
                 "\") gets no source folder: no source section's range holds version \"1.50\" (150)"})
        EXPECT_NE(human.str().find(line), std::string::npos) << line << "\n" << human.str();
    // A table row holds its cells in order, padded to the column's width
    // (the problems above the tables name copies too).
    const auto row = [&](const std::string& first) {
        // Returns the first table line that contains the text, or an empty string, on which
        // inOrder fails because it cannot find its first cell. Taking the first line matters,
        // since a copy can appear in more than one row.
        std::istringstream lines(human.str());
        for (std::string line; std::getline(lines, line);)
            if (line.find(first) != std::string::npos && line.find(": error: ") == std::string::npos &&
                line.find(": warning: ") == std::string::npos)
                return line;
        return std::string();
    };
    // Each cell is looked for only after the end of the one before, so padding may vary but order
    // may not. In the Trial row the second "1" has to come after the source folder, so the
    // application column cannot pass for the file count.
    const auto inOrder = [](const std::string& line, const std::vector<std::string>& cells) {
        std::size_t at = 0;
        for (const std::string& cell : cells) {
            at = line.find(cell, at);
            if (at == std::string::npos)
                return false;
            at += cell.size();
        }
        return true;
    };
    // This name is also in application 0's "excluded" row. The targets table is printed earlier,
    // so row finds application 1's target first.
    EXPECT_TRUE(inOrder(row("\"Editor " + tag + " Trial\""),
                        {"1", "\"C:\\B\"", "\"" + Native("SRC\\V3") + "\"", "1", "fails"}))
        << human.str();
    // k4 has two rows among the copies left out, and application 0's comes first. The space after
    // the key matches the column's padding; the problem lines put a quote there instead.
    EXPECT_TRUE(inOrder(row(f.k4 + " "), {"0", "\"Editor " + tag + " Old\"", "too-old",
                                          "version \"1.50\" (150) is below SupportVersion (200)"}))
        << human.str();

    const std::string j = json.str();
    // Searching backwards from position 0 can match only at the start, so this fixes the order of
    // the opening fields too. The folder goes through JsonString because a path may contain
    // backslashes.
    EXPECT_EQ(j.rfind("{\"package\":" + JsonString(f.package.ExeFolder()) +
                          ",\"problems\":[{\"severity\":\"error\",\"code\":\"uncovered-version\",\"file\":"
                          "\"Install.INI\",\"section\":\"Install@0\",\"key\":\"SRCCount\",\"message\":"
                          "\"installed versions numbered 300 and above",
                      0),
              0u)
        << j;
    EXPECT_NE(j.find("\"line\":11},{\"severity\""), std::string::npos) << j;
    EXPECT_NE(j.find("],\"targets\":["), std::string::npos) << j;
    // The share folders show the defaults, as [Install@0] sets neither. The text stops inside the
    // failure message because its ending depends on the platform.
    EXPECT_NE(
        j.find("{\"application\":0,\"displayName\":" + JsonString("Editor " + tag) +
               ",\"installFolder\":\"C:\\\\A\",\"sourceFolder\":" + JsonString(Native("SRC\\V2")) +
               ",\"fileCount\":2,\"updateDriverInfo\":true,\"installManual\":false,"
               "\"shareFolder\":\"CSIDL_COMMON_DOCUMENTS\",\"shareSubfolder\":\"CSIDL_COMMON_DOCUMENTS\","
               "\"failure\":\"the install folder "), // relative here, missing on Windows
        std::string::npos)
        << j;
    // A copy without a rollback journal keeps nothing for a rollback.
    EXPECT_NE(j.find(",\"rollbackBytes\":0}"), std::string::npos) << j;
    // The application is null and not 0, which would name the first application.
    EXPECT_NE(j.find("{\"application\":null,\"key\":" + JsonString(f.k6) +
                     ",\"displayName\":\"\",\"code\":\"no-display-name\""),
              std::string::npos)
        << j;
    // Together these two lines require the JSON to be a single line: its first newline is also its
    // last character.
    EXPECT_EQ(j.back(), '\n');
    EXPECT_EQ(j.find('\n'), j.size() - 1);
}

TEST(QuarnelCheck, ProblemsAreLinesOfSeverityFileSectionKey) {
    ScopedLanguage english(platform::Language::English);
    if (!english.Active())
        GTEST_SKIP() << "the fixture is written with the English key names";
    UninstallFixture registry;
    PackageFolder package;
    package.WriteInstallIni(
        "[Install]\nAppCount=1\n[Install@0]\nSearchString_en=Editor, Pro\nSearchString_ja=Editor\n"
        "SRCCount=1\n[Install@0SRC0]\nSRC=SRC\\V1\n");
    // Only SRC/V1 is created. The absent SRC/Tavorin is what brings the second warning.
    PutFile(package, "SRC/V1/a");
    std::ostringstream human, json, err;
    EXPECT_EQ(RunCheck({package.ExeFolder()}, human, err), kCheckClean); // warnings only
    // The search string is split at the comma and the blank after it stays in the token, so it is
    // " Pro" with a leading space that gets reported.
    EXPECT_NE(human.str().find("\nInstall.INI:4: warning: [Install@0] SearchString_en: token \" Pro\""),
              std::string::npos)
        << human.str();
    // A missing folder has no place in Install.INI, so the line form omits the line number,
    // section and key, and the JSON form gives them as null.
    EXPECT_NE(human.str().find("\nSRC/Tavorin: warning: "), std::string::npos) << human.str();
    EXPECT_EQ(RunCheck({"--json", package.ExeFolder()}, json, err), kCheckClean);
    EXPECT_NE(json.str().find("{\"severity\":\"warning\",\"code\":\"missing-package-tree\",\"file\":\"SRC/"
                              "Tavorin\",\"section\":null,\"key\":null,\"message\":"),
              std::string::npos)
        << json.str();
    EXPECT_NE(json.str().find("\"key\":\"SearchString_en\",\"message\":\"token \\\" Pro\\\""),
              std::string::npos)
        << json.str();
    EXPECT_NE(json.str().find("\"line\":4}"), std::string::npos) << json.str();
    EXPECT_NE(json.str().find("\"line\":null}"), std::string::npos) << json.str();
}

// The real program: exit codes 0, 1 and 2, and the current folder as the
// default package.
TEST(QuarnelCheckProgram, ExitCodes) {
    UninstallFixture registry;
    PackageFolder clean, broken, notAPackage;
    // The GUID "{none}" matches no installed copy, so the result does not depend on the machine. A
    // GUID that is not found does not count as an error, and the package still exits with 0.
    clean.WriteInstallIni("[Install]\nAppCount=1\nSearchMethod=GUID\n[Install@0]\nGUID={none}\nSRCCount=1\n"
                          "[Install@0SRC0]\nSRC=SRC\\V1\n");
    PutFile(clean, "SRC/Tavorin/a");
    PutFile(clean, "SRC/V1/a");
    broken.WriteInstallIni("[Install]\nAppCount=0\n");
    // A package in a folder whose name starts with '-': reached after "--".
    const std::string dashed = clean.ExeFolder() + "-inner";
    std::filesystem::create_directory(dashed);
    std::filesystem::copy_file(testsupport::TempFolder::Native(clean.ExeFolder() + "Install.INI"),
                               dashed + "/Install.INI");
    // Install.INI and SRC are copied one by one because the new folder lies inside the package it
    // is copied from.
    std::filesystem::copy(testsupport::TempFolder::Native(clean.ExeFolder() + "SRC"), dashed + "/SRC",
                          std::filesystem::copy_options::recursive);
    const std::string program = QUARNEL_CHECK_BINARY;
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        // Left empty where the arguments name the folder or no package is read.
        std::string workingFolder;
        int exitCode;
    };
    // A folder without Install.INI is a finding (1), while an argument that is no folder at all is
    // a usage error (2). After "--" even "--json" is taken as a folder name, and fails because no
    // such folder exists. "--help" succeeds although an unknown option follows it, and "--version"
    // succeeds after a folder.
    const std::vector<Case> cases = {
        {"clean", {clean.ExeFolder()}, "", kCheckClean},
        {"clean as JSON", {"--json", clean.ExeFolder()}, "", kCheckClean},
        {"the current folder", {}, clean.ExeFolder(), kCheckClean},
        {"an error", {broken.ExeFolder()}, "", kCheckFoundError},
        {"an error in the current folder", {"--json"}, broken.ExeFolder(), kCheckFoundError},
        {"no Install.INI", {notAPackage.ExeFolder()}, "", kCheckFoundError},
        {"unknown option", {"--verbose", clean.ExeFolder()}, "", kCheckUsage},
        {"two folders", {clean.ExeFolder(), broken.ExeFolder()}, "", kCheckUsage},
        {"--json twice", {"--json", "--json", clean.ExeFolder()}, "", kCheckClean},
        {"-- before the folder", {"--json", "--", clean.ExeFolder()}, "", kCheckClean},
        {"-- then a folder that starts with -", {"--", "-inner"}, clean.ExeFolder(), kCheckClean},
        {"a folder that starts with - without --", {"-inner"}, clean.ExeFolder(), kCheckUsage},
        {"an option after --", {"--", "--json"}, clean.ExeFolder(), kCheckUsage},
        {"--version", {"--version"}, "", kCheckClean},
        {"--help", {"--help", "--verbose"}, "", kCheckClean},
        {"a folder and --version", {clean.ExeFolder(), "--version"}, "", kCheckClean},
        {"not a folder", {clean.ExeFolder() + "Install.INI"}, "", kCheckUsage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(testsupport::RunProgram(program, c.arguments, c.workingFolder), c.exitCode);
    }
}

// Names from the registry reach the terminal with their control
// characters written out, so an escape sequence in a display name cannot
// clear the screen or hide a line; JSON escapes them its own way.
TEST(QuarnelCheck, ControlCharactersAreShownEscaped) {
    ScopedLanguage english(platform::Language::English);
    if (!english.Active())
        GTEST_SKIP() << "the fixture is written with the English key names";
    UninstallFixture registry;
    const std::string& tag = registry.Tag();
    // The name carries a clear-screen sequence and a bell, the folder a sequence that sets the
    // window title, so both table columns are tested with characters a terminal would act on.
    registry.Add(UninstallValues("Editor " + tag + " \x1B[2J\x07", "C:\\A\x1B]0;x\x07", "1.00"));
    PackageFolder package;
    package.WriteInstallIni("[Install]\nAppCount=1\n[Install@0]\nSearchString_en=" + tag +
                            "\nSearchString_ja=" + tag + "\nSRCCount=1\n[Install@0SRC0]\nSRC=SRC\\V1\n");
    PutFile(package, "SRC/V1/a");
    std::ostringstream human, json, err;
    // The folder is not there, which the check reports as the install's failure.
    EXPECT_EQ(RunCheck({package.ExeFolder()}, human, err), kCheckFoundError);
    const std::string h = human.str();
    // The cast matters where char is signed: bytes of 0x80 and above would otherwise be negative
    // and count as control characters.
    for (char c : h)
        EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << "a raw control character in\n"
                                                                        << h;
    EXPECT_NE(h.find("\"Editor " + tag + " \\x1B[2J\\x07\""), std::string::npos) << h;
    EXPECT_NE(h.find("\"C:\\A\\x1B]0;x\\x07\""), std::string::npos) << h;
    EXPECT_EQ(RunCheck({"--json", package.ExeFolder()}, json, err), kCheckFoundError);
    EXPECT_NE(json.str().find(JsonString("Editor " + tag + " \x1B[2J\x07")), std::string::npos) << json.str();
    testsupport::ScopedCodePage utf8(65001); // C1 characters are those of UTF-8 text
    // DEL and the two-byte C1 character are written out byte by byte, while the accented letter
    // and the ideograph pass unchanged, though they too consist of bytes above 0x7F.
    EXPECT_EQ(ShownText(std::string("a\x7F\xC2\x9B") + u8"é表"), std::string("a\\x7F\\xC2\\x9B") + u8"é表");
}

// A stream that takes nothing: a report written to a full disk.
class FullDisk : public std::streambuf {
protected:
    // No buffer is ever set, so each single character ends up here, and the end-of-file result
    // makes the ostream set its badbit.
    int_type overflow(int_type) override { return traits_type::eof(); }
    // Strings are written through this function. Accepting 0 characters is fewer than asked for,
    // which sets badbit as well.
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST(QuarnelCheck, AReportThatCannotBeWrittenExitsWithTwo) {
    UninstallFixture registry;
    PackageFolder package;
    package.WriteInstallIni("[Install]\nAppCount=0\n");
    FullDisk disk;
    std::ostream full(&disk);
    std::ostringstream err;
    // AppCount=0 alone would give kCheckFoundError, so this also shows that a failed write takes
    // precedence over what the check found.
    EXPECT_EQ(RunCheck({package.ExeFolder()}, full, err), kCheckUsage);
    EXPECT_EQ(RunCheck({"--json", package.ExeFolder()}, full, err), kCheckUsage);
    EXPECT_EQ(RunCheck({"--version"}, full, err), kCheckUsage);
    EXPECT_EQ(RunCheck({"--help"}, full, err), kCheckUsage);
    // The message goes to the error stream, as the report's own stream accepts nothing.
    EXPECT_NE(err.str().find("quarnel-check: the report could not be written"), std::string::npos)
        << err.str();
}

TEST(QuarnelCheck, VersionAndHelp) {
    std::ostringstream version, help, err;
    EXPECT_EQ(RunCheck({"--version"}, version, err), kCheckClean);
    // The whole output is compared, so nothing may be printed besides this one line.
    EXPECT_EQ(version.str(), std::string("quarnel-check ") + QUARNEL_PROJECT_VERSION + "\n");
    EXPECT_STREQ(CheckVersion(), QUARNEL_PROJECT_VERSION);
    EXPECT_EQ(RunCheck({"--help"}, help, err), kCheckClean);
    EXPECT_EQ(help.str().rfind("usage: quarnel-check [--json] [--] [PACKAGE_FOLDER]\n", 0), 0u) << help.str();
    EXPECT_NE(help.str().find("--version"), std::string::npos);
    EXPECT_EQ(err.str(), "");
}

// A copy without an install folder is offered as the searches find it, and
// listed among those left out: its install fails.
TEST(DiscoveryCheck, ACopyWithoutAnInstallFolderIsListedAsLeftOut) {
    ScopedLanguage english(platform::Language::English);
    if (!english.Active())
        GTEST_SKIP() << "the fixture is written with the English key names";
    UninstallFixture registry;
    const std::string& tag = registry.Tag();
    // The empty optional leaves the install folder out of the subkey, which the search then reads
    // as an empty string.
    const std::string key = registry.Add(UninstallValues("Editor " + tag, std::nullopt, "1.00"));
    PackageFolder package;
    package.WriteInstallIni("[Install]\nAppCount=1\n[Install@0]\nSearchString_en=" + tag +
                            "\nSRCCount=1\n[Install@0SRC0]\nSRC=SRC\\V1\n");
    CheckReport report;
    // Only the discovery part runs here. The package has no SRC folder at all, yet that adds no
    // problem, so the single problem expected below can only come from the copy.
    CheckDiscovery(package.ExeFolder(), report);
    // Under Wine the registry holds other programs' subkeys too.
    std::vector<CheckTarget> targets;
    for (const CheckTarget& t : report.targets)
        if (t.target.displayName == "Editor " + tag)
            targets.push_back(t);
    std::vector<CheckDropped> dropped;
    // The subkey name identifies the copy exactly, so one row here means it was left out for one
    // reason only; it does get a source folder.
    for (const CheckDropped& d : report.dropped)
        if (d.key == key)
            dropped.push_back(d);
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0].target.installFolder, "");
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped[0].code, "no-install-folder");
    EXPECT_EQ(dropped[0].application, std::optional<unsigned>(0));
    // The installer fails it: an error of this machine, not of the package.
    ASSERT_EQ(report.problems.size(), 1u);
    // The same finding appears in three places: this problem, the row among the copies left out,
    // and the target's own failure text. The file is given as "registry" because no line of
    // Install.INI is at fault.
    EXPECT_EQ(report.problems[0].code, "copy-fails");
    EXPECT_EQ(report.problems[0].file, "registry");
    EXPECT_NE(report.problems[0].message.find("names no install folder"), std::string::npos);
    EXPECT_EQ(targets[0].failure, "the installed copy names no install folder");
}

} // namespace
