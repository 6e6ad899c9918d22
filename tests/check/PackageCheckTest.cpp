// The checks of a package's files: one fixture per problem, each with the
// codes it must produce, and a clean package that produces none.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "check/CheckFixtures.h"

using testsupport::PackageFolder;
using testsupport::ScopedLanguage;

namespace {

using namespace checkfixtures;

// Writes packages to disk, runs the package check on them and compares the problems it reports.
// The table test edits a fresh Package in memory for each case and compares the codes alone; what
// cannot be said through the Package's settings and file list is done by its after hook, once the
// files are written, as with the text AppendFile adds. The last two tests write a PackageFolder
// themselves and call CheckPackageFiles, to look at the section, key, line and severity of a
// problem. The tests need the English key names, so the language is selected before a package is
// checked.
void AppendFile(const std::string& path, const std::string& text) {
    // Binary mode keeps CR LF as given; text mode on Windows would write CR CR LF.
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << text;
    // ASSERT_TRUE returns from this function alone: the failure is recorded, but the calling test
    // goes on.
    ASSERT_TRUE(out.good()) << path;
}

TEST(PackageCheck, EachFixtureProducesItsCodes) {
    // The language decides which name of a key the reader uses. Under Japanese it would take the
    // _ja names, and the cases that change an _en key would test something else.
    ScopedLanguage english(platform::Language::English);
    if (!english.Active())
        GTEST_SKIP() << "the fixtures are written with the English key names";
    struct Case {
        const char* name;
        // A std::function and not a plain function pointer, because some cases capture the token
        // list below.
        std::function<void(Package&)> make;
        // The whole expected result: a code too many fails the case as a missing one does. A code
        // stands here once, however many problems carry it.
        Codes codes;
    };
    // 17 tokens, one over the limit. The 16-token case takes the first 31 characters: 16 letters
    // and the 15 commas between them, a to p.
    const std::string seventeen = "a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p,q";
    // Codes that follow from a mistake are listed with it. AppCount 1abc is read as 1, so the
    // sections of the second application are never read and their keys are unknown. The reader
    // takes the application as a std::uint8_t: 256 applications use 0 to 255, and a 257th would be
    // 0 again. A source path is judged after its ".." parts are resolved: SRC\V3\..\.. is the
    // package folder and refused, while SRC\..\SRC\V3 is SRC\V3 and accepted.
    const std::vector<Case> cases = {
        {"clean", [](Package&) {}, {}},
        {"no Install.INI", [](Package& p) { p.writeInstallIni = false; }, {"missing-install-ini"}},
        // The application sections are then never read.
        {"AppCount missing",
         [](Package& p) { p.install.Erase("Install", "AppCount"); },
         {"no-applications", "unknown-key"}},
        {"AppCount 0",
         [](Package& p) { p.install.Set("Install", "AppCount", "0"); },
         {"no-applications", "unknown-key"}},
        // Applications 2 to 255 have no sections: no search token, no source.
        {"AppCount 256 is still distinct",
         [](Package& p) { p.install.Set("Install", "AppCount", "256"); },
         {"empty-search-list", "uncovered-version"}},
        {"AppCount 257 wraps",
         [](Package& p) { p.install.Set("Install", "AppCount", "257"); },
         {"application-count-wraps", "empty-search-list", "uncovered-version"}},
        {"SearchMethod Registry",
         [](Package& p) { p.install.Set("Install", "SearchMethod", "Registry"); },
         {"unknown-search-method"}},
        {"SearchMethod empty",
         [](Package& p) { p.install.Set("Install", "SearchMethod", ""); },
         {"unknown-search-method"}},
        {"SearchMethod guid in small letters without GUIDs",
         [](Package& p) { p.install.Set("Install", "SearchMethod", "guid"); },
         {"empty-guid"}},
        {"no search token",
         [](Package& p) {
             // Both languages' keys go, since a list left in one language would bring
             // missing-language-key instead.
             p.install.Erase("Install@1", "SearchString_en");
             p.install.Erase("Install@1", "SearchString_ja");
         },
         {"empty-search-list"}},
        {"only commas",
         [](Package& p) {
             // Two commas part three tokens with nothing in them; such tokens do not count, so the
             // list is empty though the key has a value.
             p.install.Set("Install@1", "SearchString_en", ",,");
             p.install.Set("Install@1", "SearchString_ja", ",,");
         },
         {"empty-search-list"}},
        {"17 tokens",
         [&](Package& p) { p.install.Set("Install@0", "ExcludeString_en", seventeen); },
         {"too-many-search-tokens"}},
        {"17 tokens in the other language's list",
         [&](Package& p) { p.install.Set("Install@0", "SearchString_ja", seventeen); },
         {"too-many-search-tokens"}},
        {"16 tokens",
         [&](Package& p) { p.install.Set("Install@0", "ExcludeString_en", seventeen.substr(0, 31)); },
         {}},
        {"blank after a comma",
         [](Package& p) { p.install.Set("Install@0", "SearchString_en", "Tavorin, Editor"); },
         {"untrimmed-token"}},
        {"blank in the other language's list",
         [](Package& p) { p.install.Set("Install@1", "ExcludeString_ja", "Trial, Demo"); },
         {"untrimmed-token"}},
        {"blank before a comma",
         [](Package& p) { p.install.Set("Install@1", "ExcludeString_en", "Trial ,Demo"); },
         {"untrimmed-token"}},
        {"leading V",
         [](Package& p) { p.install.Set("Install@0", "SupportVersion", "V2.00"); },
         {"bad-version"}},
        {"letters",
         [](Package& p) { p.install.Set("Install@1", "SupportVersion", "2.00b"); },
         {"bad-version"}},
        // Read as 25, below the end of the first section's range.
        {"letters in a bound",
         [](Package& p) { p.install.Set("Install@1SRC1", "SupportVerOld", "2.5a"); },
         {"bad-version", "overlapping-source-ranges"}},
        {"overflow",
         [](Package& p) { p.install.Set("Install@0", "SupportVersion", "99.999.999.999"); },
         {"bad-version"}},
        {"cut to 15 characters",
         [](Package& p) { p.install.Set("Install@0", "SupportVersion", "1.2.3.4.5.6.7.8.9"); },
         {"bad-version"}},
        {"largest number",
         [](Package& p) { p.install.Set("Install@0", "SupportVersion", "2147483647"); },
         {}},
        {"source folder not in the package",
         [](Package& p) { p.install.Set("Install@1SRC1", "SRC", "SRC\\V4"); },
         {"missing-source-folder"}},
        {"source section without SRC names SRC itself, the trees of every version",
         [](Package& p) { p.install.Erase("Install@1SRC1", "SRC"); },
         {"not-a-package-tree"}},
        {"SRC is SRC itself",
         [](Package& p) { p.install.Set("Install@1SRC1", "SRC", "SRC"); },
         {"not-a-package-tree"}},
        {"SRC is the package folder",
         [](Package& p) { p.install.Set("Install@1SRC1", "SRC", "."); },
         {"not-a-package-tree"}},
        {"SRC is a folder beside SRC",
         [](Package& p) { p.install.Set("Install@1SRC1", "SRC", "V3"); },
         {"not-a-package-tree"}},
        {"SRC climbs into the package folder",
         [](Package& p) { p.install.Set("Install@1SRC1", "SRC", "SRC\\V3\\..\\.."); },
         {"not-a-package-tree"}},
        {"overlapping ranges",
         [](Package& p) { p.install.Set("Install@0SRC0", "SupportVerLast", "2.60"); },
         {"overlapping-source-ranges"}},
        {"two open ranges",
         [](Package& p) { p.install.Erase("Install@0SRC0", "SupportVerLast"); },
         {"overlapping-source-ranges"}},
        {"maximum below minimum",
         [](Package& p) {
             // The range runs from 300 down to 260 and holds no version. What this source covered
             // is then left without one, hence the second code.
             p.install.Set("Install@0SRC1", "SupportVerOld", "3.00");
             p.install.Set("Install@0SRC1", "SupportVerLast", "2.60");
         },
         {"empty-source-range", "uncovered-version"}},
        {"SearchString in English only",
         [](Package& p) { p.install.Erase("Install@1", "SearchString_ja"); },
         {"missing-language-key"}},
        {"Maker in Japanese only",
         [](Package& p) { p.install.Erase("Install", "Maker_en"); },
         {"missing-language-key"}},
        {"Extend.INI URL in English only",
         [](Package& p) { p.extend = "[SupportSite]\nURL_en=https://example.com/\n"; },
         {"missing-language-key"}},
        // What breaks an install, one mistake each.
        {"Install.INI is a folder",
         [](Package& p) {
             // The flag keeps the package from writing its own Install.INI over the folder made
             // here. With nothing of that name the code would be missing-install-ini.
             p.writeInstallIni = false;
             std::filesystem::create_directory(p.Path("Install.INI"));
         },
         {"unreadable"}},
        {"Install.INI is empty",
         [](Package& p) {
             // The file exists and has bytes, but blanks and line ends alone count as empty.
             p.writeInstallIni = false;
             testsupport::WriteFile(p.Path("Install.INI"), " \r\n\r\n");
         },
         {"empty-file"}},
        {"Extend.INI is a folder",
         [](Package& p) {
             // Extend.INI is written with the package, so the change has to wait for the hook, and
             // the file must go before a folder can take its name. The hook refers to the package
             // itself, which is still alive when the loop below has it checked.
             p.after = [&p](const std::string&) {
                 std::filesystem::remove(p.Path("Extend.INI"));
                 std::filesystem::create_directory(p.Path("Extend.INI"));
             };
         },
         {"unreadable"}},
        {"InstallList.txt is a folder",
         [](Package& p) {
             // Nothing is removed first, as the package has no InstallList.txt of its own.
             p.after = [&p](const std::string&) {
                 std::filesystem::create_directory(p.Path("InstallList.txt"));
             };
         },
         {"unreadable"}},
        {"a source folder that is a file",
         [](Package& p) {
             // Replaces the package's whole file list. SRC/V3 becomes a file where the settings
             // name a folder; the other two trees keep a file, so they bring no code of their own.
             p.files = {"SRC/Tavorin/Protocol/ZORVA/ZORVA.dlm", "SRC/V2/Protocol/a.txt", "SRC/V3"};
         },
         {"unreadable"}},
        {"SupportVerLast 2.00 leaves 2.00 to 2.50 to no source",
         [](Package& p) { p.install.Set("Install@0SRC0", "SupportVerLast", "2.00"); },
         {"uncovered-version"}},
        {"SupportVersion 2.5 reads as 25, below every source",
         [](Package& p) {
             // Dots are dropped when a version is read: 2.5 is 25, but 2.00 is 200. Versions 25 to
             // 199 are therefore supported without a source.
             p.install.Set("Install@1", "SupportVersion", "2.5");
             p.install.Set("Install@1SRC0", "SupportVerOld", "2.00");
         },
         {"uncovered-version"}},
        {"no source section at all",
         [](Package& p) { p.install.Set("Install@1", "SRCCount", "0"); },
         {"uncovered-version", "unknown-key"}},
        {"SRC climbs out of the package",
         [](Package& p) { p.install.Set("Install@1SRC1", "SRC", "..\\..\\..\\outside"); },
         {"outside-package"}},
        {"SRC is absolute",
         [](Package& p) { p.install.Set("Install@1SRC1", "SRC", "C:\\Windows"); },
         {"outside-package"}},
        {"SRC climbs out and back in",
         [](Package& p) { p.install.Set("Install@1SRC1", "SRC", "SRC\\..\\SRC\\V3"); },
         {}},
        {"the shared subfolder climbs out",
         [](Package& p) { p.install.Set("Install@0", "Tavorin", "..\\..\\Windows"); },
         {"outside-package"}},
        {"SRC is empty",
         [](Package& p) { p.install.Set("Install@1SRC1", "SRC", ""); },
         {"missing-source-folder"}},
        {"SupportVersoin",
         [](Package& p) {
             // The right key goes, as it would with a real slip of the pen. Its absence brings no
             // code, so the unknown name is the one sign of the mistake.
             p.install.Erase("Install@0", "SupportVersion");
             p.install.Set("Install@0", "SupportVersoin", "2.00");
         },
         {"unknown-key"}},
        {"a misspelt section",
         [](Package& p) { p.install.Set("Instal@0", "SRCCount", "1"); },
         {"unknown-key"}},
        {"a key of Extend.INI in the wrong section",
         [](Package& p) { p.extend += "[Explanation]\nURL_en=https://example.com/\n"; },
         {"unknown-key"}},
        {"a comment line and a ';' key are no keys",
         [](Package& p) { p.install.Set("Install@0", ";SupportVersion", "2.00"); },
         {}},
        {"a second section of a name",
         [](Package& p) {
             p.after = [&p](const std::string&) {
                 // Section names match without regard to case, so this is a second Install@0. Its
                 // SRCCount is not the one used: with 9, sources without a section would add
                 // missing-source-section.
                 AppendFile(p.Path("Install.INI"), "[install@0]\r\nSRCCount=9\r\n");
             };
         },
         {"duplicate-key"}},
        {"UpdateInfo YES",
         [](Package& p) { p.install.Set("Install@0", "UpdateInfo", "YES"); },
         {"bad-value"}},
        {"UpdateInfo on and Manual Off are in their set",
         [](Package& p) {
             // The values of a switch are matched without regard to case.
             p.install.Set("Install@0", "UpdateInfo", "on");
             p.install.Set("Install@0", "Manual", "Off");
         },
         {}},
        {"Manual 1", [](Package& p) { p.install.Set("Install@1", "Manual", "1"); }, {"bad-value"}},
        {"ShareFolder CSIDL_COMMON_DOCUMENT",
         [](Package& p) { p.install.Set("Install@0", "ShareFolder", "CSIDL_COMMON_DOCUMENT"); },
         {"bad-value"}},
        {"ShareFolder CSIDL_COMMON_APPDATA",
         [](Package& p) { p.install.Set("Install@0", "ShareFolder", "CSIDL_COMMON_APPDATA"); },
         {}},
        {"Support YES",
         [](Package& p) {
             // Both languages have a URL, so neither no-support-url nor missing-language-key can
             // join the code for the value.
             p.extend = "[SupportSite]\nSupport=YES\nURL_en=https://e.com/\nURL_ja=https://e.com/\n";
         },
         {"bad-value"}},
        {"an exclude list cut at 1023 characters",
         [](Package& p) {
             // 1020 + 6 = 1026 characters. Cut at 1023, the list would end in ",Tr", and the token
             // Trial would be lost.
             p.install.Set("Install@0", "ExcludeString_en", std::string(1020, 'x') + ",Trial");
         },
         {"value-too-long"}},
        {"an exclude list of 1023 characters",
         [](Package& p) {
             // 1017 + 6 = 1023 characters, the longest list that is read whole.
             p.install.Set("Install@0", "ExcludeString_en", std::string(1017, 'x') + ",Trial");
         },
         {}},
        {"a GUID of 39 characters",
         [](Package& p) { p.install.Set("Install@0", "GUID", "{" + std::string(37, 'A') + "}"); },
         {"value-too-long"}},
        {"Support ON without a URL",
         [](Package& p) { p.extend = "[SupportSite]\nSupport=ON\n"; },
         {"no-support-url"}},
        {"Support OFF without a URL", [](Package& p) { p.extend = "[SupportSite]\nSupport=OFF\n"; }, {}},
        {"SRCCount names a missing section",
         [](Package& p) { p.install.Set("Install@1", "SRCCount", "3"); },
         {"missing-source-section"}},
        {"AppCount -1",
         [](Package& p) { p.install.Set("Install", "AppCount", "-1"); },
         {"bad-count", "no-applications", "unknown-key"}},
        {"AppCount 1abc reads as 1",
         [](Package& p) { p.install.Set("Install", "AppCount", "1abc"); },
         {"bad-count", "unknown-key"}},
        {"AppCount 0x2 reads as 2",
         [](Package& p) { p.install.Set("Install", "AppCount", "0x2"); },
         {"bad-count"}},
        {"SRCCount 2 in quotes", [](Package& p) { p.install.Set("Install@0", "SRCCount", "\"2\""); }, {}},
        {"a byte that is neither UTF-8 nor Shift-JIS",
         [](Package& p) { p.install.Set("Install", "Maker_en", "Caf\xE9"); },
         {"encoding"}},
        {"Shift-JIS from Japanese Windows",
         [](Package& p) { p.install.Set("Install", "Maker_ja", "\x83\x75\x83\x8C\x83\x89\x83\x93"); },
         {}},
        // Japanese Windows would read it as Shift-JIS.
        {"UTF-8 without a byte-order mark",
         [](Package& p) { p.install.Set("Install", "Maker_ja", u8"ブレラン"); },
         {"encoding"}},
        {"UTF-8 with a byte-order mark",
         [](Package& p) {
             p.install.Set("Install", "Maker_ja", u8"ブレラン");
             p.after = [&p](const std::string&) {
                 // The mark has to be the first three bytes of the file, so the finished file is
                 // read back and written again behind it. The value is that of the case before;
                 // the mark alone makes the difference.
                 testsupport::WriteFile(p.Path("Install.INI"),
                                        "\xEF\xBB\xBF" +
                                            testsupport::ReadFile(p.Path("Install.INI")).value_or(""));
             };
         },
         {}},
        {"Extend.INI neither UTF-8 nor Shift-JIS",
         [](Package& p) { p.extend += "[Explanation]\nExplanation_en=\x80\nExplanation_ja=x\n"; },
         {"encoding"}},
        {"InstallList.txt neither UTF-8 nor Shift-JIS",
         [](Package& p) {
             p.after = [&p](const std::string&) {
                 testsupport::WriteFile(p.Path("InstallList.txt"), "ZORVA\xFF\r\n");
             };
         },
         {"encoding"}},
        {"no SRC/Tavorin",
         [](Package& p) {
             // The two version trees stay, so the source folders named in the settings are still
             // found.
             p.files = {"SRC/V2/Protocol/a.txt", "SRC/V3/Protocol/a.txt"};
         },
         {"missing-package-tree"}},
        {"a path of 160 characters inside its tree",
         [](Package& p) {
             // The length counts from inside SRC/V3: 100 + 1 + 59 = 160, the first length
             // reported. The folder and file names are each short enough for common file systems.
             p.files.push_back("SRC/V3/" + std::string(100, 'a') + "/" + std::string(59, 'b'));
         },
         {"long-path"}},
        {"a path of 159 characters inside its tree",
         [](Package& p) {
             // 100 + 1 + 58 = 159, the longest path that passes.
             p.files.push_back("SRC/V3/" + std::string(100, 'a') + "/" + std::string(58, 'b'));
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new package for each case, so that no edit reaches the next one.
        Package package;
        c.make(package);
        EXPECT_EQ(package.Codes(), c.codes);
    }
}

TEST(PackageCheck, AProblemNamesItsFileSectionAndKey) {
    ScopedLanguage english(platform::Language::English);
    if (!english.Active())
        GTEST_SKIP() << "the fixture is written with the English key names";
    PackageFolder folder;
    Ini ini = CleanInstallIni();
    ini.Set("Install@1", "SearchString_en", "Tavorin ,Viewer");
    // The Japanese list has the same tokens without the blank, so the English key alone is
    // reported.
    ini.Set("Install@1", "SearchString_ja", "Tavorin,Viewer");
    ini.Set("Install@0SRC1", "SRC", "SRC\\Gone");
    folder.WriteInstallIni(ini.Text());
    // One file in each tree makes its folder exist. SRC/Gone gets none and is the one source
    // folder missing.
    testsupport::WriteFile(testsupport::TempFolder::Native(folder.ExeFolder() + "SRC/Tavorin/a"), "x");
    testsupport::WriteFile(testsupport::TempFolder::Native(folder.ExeFolder() + "SRC/V2/a"), "x");
    testsupport::WriteFile(testsupport::TempFolder::Native(folder.ExeFolder() + "SRC/V3/a"), "x");
    CheckReport report;
    // The result says that the check could run, not that the package passed: it is true here
    // although an error is reported.
    ASSERT_TRUE(CheckPackageFiles(folder.ExeFolder(), report));
    // ASSERT, because the lines below index both problems. They also rely on the order: the one of
    // application 0 comes before the one of application 1.
    ASSERT_EQ(report.problems.size(), 2u);
    const CheckProblem& missing = report.problems[0];
    EXPECT_EQ(missing.code, "missing-source-folder");
    EXPECT_TRUE(missing.error);
    EXPECT_EQ(missing.file, "Install.INI");
    EXPECT_EQ(missing.section, std::optional<std::string>("Install@0SRC1"));
    EXPECT_EQ(missing.key, std::optional<std::string>("SRC"));
    EXPECT_NE(missing.message.find("Gone"), std::string::npos) << missing.message;
    // Counted in the same text that was written, so the expected line follows a change of the
    // clean settings.
    EXPECT_EQ(missing.line, std::optional<unsigned>(LineOf(ini.Text(), "SRC=SRC\\Gone")));
    const CheckProblem& token = report.problems[1];
    EXPECT_EQ(token.code, "untrimmed-token");
    // A blank beside a comma is a warning, a missing source folder an error.
    EXPECT_FALSE(token.error);
    EXPECT_EQ(token.section, std::optional<std::string>("Install@1"));
    EXPECT_EQ(token.key, std::optional<std::string>("SearchString_en"));
    // The message quotes the token with its blank, which could not be seen otherwise.
    EXPECT_NE(token.message.find("\"Tavorin \""), std::string::npos) << token.message;
    EXPECT_EQ(token.line, std::optional<unsigned>(LineOf(ini.Text(), "SearchString_en=Tavorin ,Viewer")));
    // One error is enough, whatever warnings stand beside it.
    EXPECT_TRUE(report.HasError());
}

} // namespace

namespace {

// Line numbers count lines as an editor does (CR LF, CR and LF each end
// one) and name the key the installer reads: the first of its name in the
// first section of its name; a missing key is shown at its section.
TEST(PackageCheck, ProblemsNameTheLineTheInstallerReads) {
    ScopedLanguage english(platform::Language::English);
    if (!english.Active())
        GTEST_SKIP() << "the fixture is written with the English key names";
    PackageFolder folder;
    testsupport::WriteFile(
        testsupport::TempFolder::Native(folder.ExeFolder() + "Install.INI"),
        "[Install]\r\nAppCount=1\r\n\r[Install@0]\nSearchString_en=A\r\nSearchString_ja=A\r\n"
        "UpdateInfo=YES\r\nUpdateInfo=ON\r\nSRCCount=1\r\n[install@0]\r\nUpdateInfo=NO\r\n"
        "[Install@0SRC0]\r\nSRC=SRC\\V1\r\n");
    // The source tree and the shared tree both exist, so the settings are the one cause of
    // problems.
    testsupport::WriteFile(testsupport::TempFolder::Native(folder.ExeFolder() + "SRC/V1/a"), "x");
    testsupport::WriteFile(testsupport::TempFolder::Native(folder.ExeFolder() + "SRC/Tavorin/a"), "x");
    CheckReport report;
    ASSERT_TRUE(CheckPackageFiles(folder.ExeFolder(), report));
    std::vector<std::tuple<std::string, std::optional<unsigned>>> found;
    for (const CheckProblem& p : report.problems)
        found.emplace_back(p.code, p.line);
    const std::vector<std::tuple<std::string, std::optional<unsigned>>> expected = {
        {"bad-value", 7u}, {"duplicate-key", 8u}, {"duplicate-key", 10u}};
    // The order of the problems is not tested here. Tuples sort by code, then by line, and the
    // expected list is written in that order.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, expected);
}

} // namespace
