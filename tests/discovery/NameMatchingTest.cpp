// Whether a display name is a candidate for an application: its search list
// must occur in full and nothing of its exclude list may occur.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "installer/discovery/NameMatching.h"
#include "installer/package/PackageSettings.h"
#include "installer/package/SettingsFiles.h"
#include "package/PackageFixtures.h"

TEST(NameMatching, EverySearchTokenAndNoExcludeTokenMustOccurAsWritten) {
    struct Case {
        std::optional<std::string> search;
        std::optional<std::string> exclude;
        std::string displayName;
        bool matchesSearch;
        bool matchesExclude;
    };
    const Case cases[] = {
        {"Editor,Pro", std::nullopt, "Editor Pro 3", true, false},
        {"editor", std::nullopt, "Editor Pro 3", false, false}, // case counts
        {"Editor,Sim", std::nullopt, "Editor Pro 3", false, false},
        {"Pro 3,Editor", std::nullopt, "Editor Pro 3", true, false}, // anywhere, any order
        {"Editor", "Sim", "Editor Sim", true, true},
        {"Editor", "Sim", "Editor", true, false},
        {"Editor", "Sim,Viewer", "Editor Viewer", true, true}, // one exclude token is enough
        {"Editor", "sim", "Editor Sim", true, false},
        {"Editor, Pro", std::nullopt, "Editor-Pro", false, false}, // " Pro" keeps its blank
        {"Editor, Pro", std::nullopt, "Editor Pro", true, false},
        {std::nullopt, "Sim", "Editor Sim", false, true}, // no search list matches nothing
        {"", "", "Editor", false, false},
        {",,,", ",,", "Editor", false, false},
        // Only the first 16 tokens count; the 17th would not occur.
        {"a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p,XYZ", "q,r,s,t,u,v,w,x,y,z,A,B,C,D,E,F,abc", "abcdefghijklmnop",
         true, false},
    };
    testsupport::PackageFolder folder;
    std::string ini = "[Install]\n";
    std::size_t app = 0;
    for (const Case& c : cases) {
        ini += "[Install@" + std::to_string(app++) + "]\n";
        if (c.search)
            ini += "SearchString_en=" + *c.search + "\nSearchString_ja=" + *c.search + "\n";
        if (c.exclude)
            ini += "ExcludeString_en=" + *c.exclude + "\nExcludeString_ja=" + *c.exclude + "\n";
    }
    folder.WriteInstallIni(ini);
    CPackageSettings settings;
    ASSERT_TRUE(settings.Locate("", folder.ExeFolder(), "Install", ".INI"));

    app = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("search '" + c.search.value_or("(none)") + "', exclude '" +
                     c.exclude.value_or("(none)") + "', name '" + c.displayName + "'");
        std::uint8_t number = static_cast<std::uint8_t>(app++);
        EXPECT_EQ(MatchesSearchStrings(settings, number, c.displayName), c.matchesSearch);
        EXPECT_EQ(MatchesExcludeStrings(settings, number, c.displayName), c.matchesExclude);
        const NameMatch both = !c.matchesSearch   ? NameMatch::NoMatch
                               : c.matchesExclude ? NameMatch::Excluded
                                                  : NameMatch::Candidate;
        EXPECT_EQ(MatchDisplayName(settings, number, c.displayName), both);
    }
}

// A reader answers from the file as it was when it was located: a change
// made afterwards (of size, or of time alone) is not mixed into its lists.
// A reader located anew outside a run reads the file as it is then; inside
// a run (SettingsRun) it gets the run's version, and the run sees the
// change. A reader bound to another file reads that file's lists.
TEST(NameMatching, ListsAreTheFileAsItWasLocatedAndARunKeepsOneVersion) {
    namespace fs = std::filesystem;
    testsupport::PackageFolder folder;
    folder.WriteInstallIni("[Install@0]\nSearchString_en=Editor\nExcludeString_en=Trial\n");
    const std::string path = folder.ExeFolder() + "Install.INI";
    CPackageSettings settings;
    ASSERT_TRUE(settings.Locate("", folder.ExeFolder(), "Install", ".INI"));
    EXPECT_EQ(MatchDisplayName(settings, 0, "Editor 2"), NameMatch::Candidate);
    EXPECT_EQ(MatchDisplayName(settings, 0, "Editor 2 Trial"), NameMatch::Excluded);

    const auto time = fs::last_write_time(path);
    folder.WriteInstallIni("[Install@0]\nSearchString_en=Viewer,2\nExcludeString_en=Trial\n");
    fs::last_write_time(path, time);
    EXPECT_EQ(MatchDisplayName(settings, 0, "Editor 2"), NameMatch::Candidate) << "other size, same time";
    EXPECT_EQ(MatchDisplayName(settings, 0, "Viewer 2"), NameMatch::NoMatch);

    folder.WriteInstallIni("[Install@0]\nSearchString_en=Viewer,2\nExcludeString_en=Lite_\n");
    fs::last_write_time(path, time + std::chrono::seconds(1));
    EXPECT_FALSE(MatchesExcludeStrings(settings, 0, "Viewer Lite_")) << "same size, other time";
    ASSERT_TRUE(settings.Locate("", folder.ExeFolder(), "Install", ".INI"));
    EXPECT_EQ(MatchDisplayName(settings, 0, "Viewer 2 Trial"), NameMatch::Candidate) << "located anew";
    EXPECT_TRUE(MatchesExcludeStrings(settings, 0, "Viewer Lite_"));

    {
        SettingsRun run;
        CPackageSettings first;
        ASSERT_TRUE(first.Locate("", folder.ExeFolder(), "Install", ".INI"));
        folder.WriteInstallIni("[Install@0]\nSearchString_en=Monitor\n");
        CPackageSettings second;
        ASSERT_TRUE(second.Locate("", folder.ExeFolder(), "Install", ".INI"));
        EXPECT_EQ(MatchDisplayName(second, 0, "Viewer 2"), NameMatch::Candidate) << "the run's version";
        EXPECT_EQ(MatchDisplayName(second, 0, "Monitor 2"), NameMatch::NoMatch);
        std::string why;
        EXPECT_FALSE(RunSettingsUnchanged(why));
        EXPECT_NE(why.find("Install.INI changed while the installer ran"), std::string::npos) << why;
    }

    testsupport::PackageFolder other;
    other.WriteInstallIni("[Install@0]\nSearchString_en=Monitor\n");
    ASSERT_TRUE(settings.Locate("", other.ExeFolder(), "Install", ".INI"));
    EXPECT_EQ(MatchDisplayName(settings, 0, "Viewer 2"), NameMatch::NoMatch);
    EXPECT_EQ(MatchDisplayName(settings, 0, "Monitor 2 Trial"), NameMatch::Candidate);
}
