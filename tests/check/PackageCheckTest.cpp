// The checks of a package's files: one fixture per problem, each with the
// codes it must produce, and a clean package that produces none.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "installer/check/PackageCheck.h"
#include "package/PackageFixtures.h"

using testsupport::PackageFolder;
using testsupport::ScopedLanguage;

namespace {

// An INI file as sections of ordered keys, so a case can change one value
// of a clean package.
struct Ini {
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> sections;

    void Set(const std::string& section, const std::string& key, const std::string& value) {
        for (auto& s : sections)
            if (s.first == section) {
                for (auto& k : s.second)
                    if (k.first == key) {
                        k.second = value;
                        return;
                    }
                s.second.push_back({key, value});
                return;
            }
        sections.push_back({section, {{key, value}}});
    }
    void Erase(const std::string& section, const std::string& key) {
        for (auto& s : sections)
            for (auto it = s.second.begin(); it != s.second.end(); ++it)
                if (s.first == section && it->first == key) {
                    s.second.erase(it);
                    return;
                }
    }
    std::string Text() const {
        std::string text;
        for (const auto& s : sections) {
            text += "[" + s.first + "]\n";
            for (const auto& k : s.second)
                text += k.first + "=" + k.second + "\n";
        }
        return text;
    }
};

// Two applications in both languages, versions 2.00 to 2.50 from SRC\V2 and
// 2.50 on from SRC\V3.
Ini CleanInstallIni() {
    Ini ini;
    ini.Set("Install", "Version", "1.00");
    ini.Set("Install", "AppCount", "2");
    ini.Set("Install", "SearchMethod", "DisplayName");
    ini.Set("Install", "Maker_en", "Norvane");
    ini.Set("Install", "Maker_ja", "Norvane");
    ini.Set("Install", "Protocol_en", "Serial");
    ini.Set("Install", "Protocol_ja", "Serial");
    for (const std::string app : {"Install@0", "Install@1"}) {
        ini.Set(app, "SearchString_en", app == "Install@0" ? "Tavorin,Editor" : "Tavorin,Viewer");
        ini.Set(app, "SearchString_ja", app == "Install@0" ? "Tavorin,Editor" : "Tavorin,Viewer");
        ini.Set(app, "ExcludeString_en", "Trial");
        ini.Set(app, "ExcludeString_ja", "Trial");
        ini.Set(app, "SupportVersion", "2.00");
        ini.Set(app, "SRCCount", "2");
        ini.Set(app + "SRC0", "SupportVerLast", "2.50");
        ini.Set(app + "SRC0", "SRC", "SRC\\V2");
        ini.Set(app + "SRC1", "SupportVerOld", "2.50");
        ini.Set(app + "SRC1", "SRC", "SRC\\V3");
    }
    return ini;
}

struct Package {
    PackageFolder folder;
    Ini install = CleanInstallIni();
    std::string extend = "[SupportSite]\nURL_en=https://example.com/\nURL_ja=https://example.com/ja/\n";
    std::vector<std::string> files = {"SRC/Tavorin/Protocol/ZORVA/ZORVA.dlm", "SRC/V2/Protocol/a.txt",
                                      "SRC/V3/Protocol/a.txt"};
    bool writeInstallIni = true;

    std::set<std::string> Codes() {
        if (writeInstallIni)
            folder.WriteInstallIni(install.Text());
        folder.WriteExtendIni(extend);
        for (const std::string& file : files)
            testsupport::WriteFile(testsupport::TempFolder::Native(folder.ExeFolder() + file), "x");
        CheckReport report;
        CheckPackageFiles(folder.ExeFolder(), report);
        std::set<std::string> codes;
        for (const CheckProblem& p : report.problems) {
            codes.insert(p.code);
            EXPECT_EQ(p.error, p.code == "missing-install-ini" || p.code == "no-applications" ||
                                   p.code == "unknown-search-method" || p.code == "empty-search-list" ||
                                   p.code == "missing-source-folder" || p.code == "empty-guid")
                << p.code << " has the wrong severity";
            EXPECT_FALSE(p.message.empty()) << p.code;
        }
        return codes;
    }
};

using Codes = std::set<std::string>;

TEST(PackageCheck, EachFixtureProducesItsCodes) {
    ScopedLanguage english(platform::Language::English);
    if (!english.Active())
        GTEST_SKIP() << "the fixtures are written with the English key names";
    struct Case {
        const char* name;
        std::function<void(Package&)> make;
        Codes codes;
    };
    const std::string seventeen = "a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p,q";
    const std::vector<Case> cases = {
        {"clean", [](Package&) {}, {}},
        {"no Install.INI", [](Package& p) { p.writeInstallIni = false; }, {"missing-install-ini"}},
        {"AppCount missing", [](Package& p) { p.install.Erase("Install", "AppCount"); }, {"no-applications"}},
        {"AppCount 0", [](Package& p) { p.install.Set("Install", "AppCount", "0"); }, {"no-applications"}},
        {"AppCount 256 is still distinct",
         [](Package& p) { p.install.Set("Install", "AppCount", "256"); },
         {"empty-search-list"}},
        {"AppCount 257 wraps",
         [](Package& p) { p.install.Set("Install", "AppCount", "257"); },
         {"application-count-wraps", "empty-search-list"}},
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
             p.install.Erase("Install@1", "SearchString_en");
             p.install.Erase("Install@1", "SearchString_ja");
         },
         {"empty-search-list"}},
        {"only commas",
         [](Package& p) {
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
        {"source section without SRC names SRC itself, which holds folders",
         [](Package& p) { p.install.Erase("Install@1SRC1", "SRC"); },
         {}},
        {"overlapping ranges",
         [](Package& p) { p.install.Set("Install@0SRC0", "SupportVerLast", "2.60"); },
         {"overlapping-source-ranges"}},
        {"two open ranges",
         [](Package& p) { p.install.Erase("Install@0SRC0", "SupportVerLast"); },
         {"overlapping-source-ranges"}},
        {"maximum below minimum",
         [](Package& p) {
             p.install.Set("Install@0SRC1", "SupportVerOld", "3.00");
             p.install.Set("Install@0SRC1", "SupportVerLast", "2.60");
         },
         {"empty-source-range"}},
        {"SearchString in English only",
         [](Package& p) { p.install.Erase("Install@1", "SearchString_ja"); },
         {"missing-language-key"}},
        {"Maker in Japanese only",
         [](Package& p) { p.install.Erase("Install", "Maker_en"); },
         {"missing-language-key"}},
        {"Extend.INI URL in English only",
         [](Package& p) { p.extend = "[SupportSite]\nURL_en=https://example.com/\n"; },
         {"missing-language-key"}},
        {"no SRC/Tavorin",
         [](Package& p) {
             p.files = {"SRC/V2/Protocol/a.txt", "SRC/V3/Protocol/a.txt"};
         },
         {"missing-package-tree"}},
        {"a path of 160 characters inside its tree",
         [](Package& p) {
             p.files.push_back("SRC/V3/" + std::string(100, 'a') + "/" + std::string(59, 'b'));
         },
         {"long-path"}},
        {"a path of 159 characters inside its tree",
         [](Package& p) {
             p.files.push_back("SRC/V3/" + std::string(100, 'a') + "/" + std::string(58, 'b'));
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

TEST(PackageCheck, AProblemNamesItsFileSectionAndKey) {
    ScopedLanguage english(platform::Language::English);
    if (!english.Active())
        GTEST_SKIP() << "the fixture is written with the English key names";
    PackageFolder folder;
    Ini ini = CleanInstallIni();
    ini.Set("Install@1", "SearchString_en", "Tavorin ,Viewer");
    ini.Set("Install@1", "SearchString_ja", "Tavorin,Viewer");
    ini.Set("Install@0SRC1", "SRC", "SRC\\Gone");
    folder.WriteInstallIni(ini.Text());
    testsupport::WriteFile(testsupport::TempFolder::Native(folder.ExeFolder() + "SRC/Tavorin/a"), "x");
    testsupport::WriteFile(testsupport::TempFolder::Native(folder.ExeFolder() + "SRC/V2/a"), "x");
    testsupport::WriteFile(testsupport::TempFolder::Native(folder.ExeFolder() + "SRC/V3/a"), "x");
    CheckReport report;
    ASSERT_TRUE(CheckPackageFiles(folder.ExeFolder(), report));
    ASSERT_EQ(report.problems.size(), 2u);
    const CheckProblem& missing = report.problems[0];
    EXPECT_EQ(missing.code, "missing-source-folder");
    EXPECT_TRUE(missing.error);
    EXPECT_EQ(missing.file, "Install.INI");
    EXPECT_EQ(missing.section, std::optional<std::string>("Install@0SRC1"));
    EXPECT_EQ(missing.key, std::optional<std::string>("SRC"));
    EXPECT_NE(missing.message.find("Gone"), std::string::npos) << missing.message;
    const CheckProblem& token = report.problems[1];
    EXPECT_EQ(token.code, "untrimmed-token");
    EXPECT_FALSE(token.error);
    EXPECT_EQ(token.section, std::optional<std::string>("Install@1"));
    EXPECT_EQ(token.key, std::optional<std::string>("SearchString_en"));
    EXPECT_NE(token.message.find("\"Tavorin \""), std::string::npos) << token.message;
    EXPECT_TRUE(report.HasError());
}

} // namespace
