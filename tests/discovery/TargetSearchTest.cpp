// The searches for installed copies and the acquisition of the target list,
// on a package folder with its Install.INI and installed copies in the
// registry.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "discovery/UninstallFixture.h"
#include "installer/discovery/TargetSearch.h"
#include "installer/package/PackageSettings.h"
#include "package/PackageFixtures.h"
#include "platform/MessagePump.h"

using testsupport::PackageFolder;
using testsupport::PackageFolderName;
using testsupport::UninstallFixture;
using testsupport::UninstallValues;

namespace {

// A global because the pump is a plain function without a context argument. The PumpCounter
// constructor sets it back to 0, so a test that reads the count creates one first.
int pumped = 0;
void CountPump() {
    ++pumped;
}

// Records what a search reports, and how many times messages had been
// pumped at each position change.
class RecordingProgress : public ISearchProgress {
public:
    // Counts the call even when it is refused. Returning allowBegin lets a test play a progress
    // window that could not be created.
    bool Begin(const std::string& packageCaption) override {
        ++begun;
        caption = packageCaption;
        return allowBegin;
    }
    void SetRange(int low, int high) override {
        ++rangesSet;
        lower = low;
        upper = high;
    }
    // Adds to both vectors at once, so pumpsAtPositions[i] is the number of pumps that had run
    // when positions[i] was set.
    void SetPos(int newPos) override {
        pos = newPos;
        positions.push_back(newPos);
        pumpsAtPositions.push_back(pumped);
    }
    // Gives back the last position set, which lets a caller step on from where the bar stands.
    int GetPos() const override { return pos; }

    // Steps after the initial SetPos(0); each must have been one higher.
    int Steps() const {
        // The first position must be 0 and the following ones 1, 2, 3 and so on; a skipped or
        // repeated position fails here with its index.
        for (std::size_t i = 0; i < positions.size(); ++i)
            EXPECT_EQ(positions[i], static_cast<int>(i)) << "position change " << i;
        // The initial SetPos(0) is not a step: positions 0, 1, 2 are two steps. Without any
        // position the answer is 0, not -1.
        return positions.empty() ? 0 : static_cast<int>(positions.size()) - 1;
    }

    // Has to be set before the search starts, as Begin returns it.
    bool allowBegin = true;
    int begun = 0;
    std::string caption;
    int rangesSet = 0;
    // The bounds start at -1, which no search sets, so an untouched range can be told from one
    // that starts at 0.
    int lower = -1;
    int upper = -1;
    int pos = 0;
    std::vector<int> positions;
    std::vector<int> pumpsAtPositions;
};

// Installs a counting message pump; where the platform pumps its own queue
// (Windows), the count is not available.
class PumpCounter {
public:
    PumpCounter() {
        // Tries the pump once: if the count is then exactly 1, PumpMessages does call CountPump
        // and the tests may rely on the count.
        platform::SetMessagePump(&CountPump);
        pumped = 0;
        platform::PumpMessages();
        available = pumped == 1;
        // Takes the trial call out of the count again, so a test starts from 0.
        pumped = 0;
    }
    // Takes CountPump out when the test ends, also when an assertion leaves it early.
    ~PumpCounter() { platform::SetMessagePump(nullptr); }
    bool available = false;
};

// Puts eleven fields into one string, so that a single comparison covers them and a failure shows
// the whole record. Expected texts must keep this order; "|0|-1|checked|update|" stands for no
// files counted, list row -1, and the two flags set.
std::string Describe(const TargetInfo& t) {
    return t.displayName + "|" + t.installFolder + "|" + t.sourceFolder + "|" + std::to_string(t.fileCount) +
           "|" + std::to_string(t.listRow) + "|" + (t.checked ? "checked" : "unchecked") + "|" +
           (t.updateDriverInfo ? "update" : "noupdate") + "|" + (t.excluded ? "excluded" : "included") + "|" +
           (t.installManual ? "manual" : "nomanual") + "|" + t.shareFolder + "|" + t.shareSubfolder;
}

std::vector<std::string> Describe(const TargetList& targets) {
    std::vector<std::string> result;
    for (const TargetInfo& target : targets)
        result.push_back(Describe(target));
    return result;
}

// The short form, for tests where it matters which copies were found and in what order, but not
// with which options.
std::vector<std::string> NamesAndFolders(const TargetList& targets) {
    std::vector<std::string> result;
    for (const TargetInfo& target : targets)
        result.push_back(target.displayName + "|" + target.installFolder);
    return result;
}

// The number of Uninstall subkeys with a display name, as the display-name
// search counts them for its progress range.
int CountEntries() {
    CUninstallReader registry;
    std::vector<UninstallEntry> entries;
    // A key that cannot be opened leaves the vector empty and the count 0.
    if (registry.Open())
        registry.Enumerate(entries);
    return static_cast<int>(entries.size());
}

// A search key written for both languages, so the test holds whichever
// language the process runs in.
std::string BothLanguages(const std::string& key, const std::string& value) {
    // Both lines end in a line feed, so the result can be followed directly by the next key or
    // section.
    return key + "_en=" + value + "\n" + key + "_ja=" + value + "\n";
}

} // namespace

TEST(TargetSearch, DisplayNameSearchListsSupportedCopiesWithTheirApplicationsOptions) {
    UninstallFixture registry;
    // The tag is part of the names and of the search strings, which keeps entries that other
    // programs have in the same registry out of the results.
    const std::string tag = registry.Tag();
    PackageFolder package;
    package.WriteInstallIni(
        "[Install]\nAppCount=2\nSearchMethod=DisplayName\n" + BothLanguages("Maker", "M1") +
        BothLanguages("Protocol", "Serial") + "Version=1.00\n" + "[Install@0]\n" +
        BothLanguages("SearchString", "Editor," + tag) + BothLanguages("ExcludeString", "Sim") +
        "SupportVersion=2.00\nSRCCount=2\nUpdateInfo=ON\nManual=off\n"
        "ShareFolder=CSIDL_COMMON_APPDATA\nTavorin=EditorData\n"
        "[Install@0SRC0]\nSupportVerLast=3.00\nSRC=SRC\\Old\n"
        "[Install@0SRC1]\nSupportVerOld=3.00\nSRC=SRC\\New\n"
        "[Install@1]\n" +
        BothLanguages("SearchString", "Sim," + tag) + "UpdateInfo=off\nManual=ON\n");
    // Version 3.50 is above the SupportVerLast=3.00 of SRC0, so the copy gets its source from
    // SRC1, which starts at SupportVerOld=3.00. The 2.10 of the next copy falls in the range of
    // SRC0 and gets SRC\Old.
    registry.Add(UninstallValues("Editor 3.5 " + tag, "C:\\E35", "3.50"));
    registry.Add(UninstallValues("Editor 2.1 " + tag, "C:\\E21", "2.10"));
    registry.Add(UninstallValues("Editor 1.0 " + tag, "C:\\E10", "1.00")); // too old
    registry.Add(UninstallValues("Editor Sim " + tag, "C:\\ES", "2.00"));  // excluded by 0, taken by 1
    registry.Add(UninstallValues("Viewer " + tag, "C:\\V", "9.00"));       // no application's
    // Has no display name, so it is neither counted nor listed, although its folder contains both
    // search tokens and its version would do.
    registry.Add(UninstallValues(std::nullopt, "C:\\Editor " + tag, "3.00"));
    // Taken after the last Add and before the search, so that both see the same entries.
    const int entries = CountEntries();
    // Five of the six entries have a display name. A registry that is not isolated may hold more,
    // which is why the checks below are written in terms of entries.
    if (registry.Isolated()) {
        EXPECT_EQ(entries, 5);
    }

    // Comes before the search, because its constructor resets the pump count.
    PumpCounter pumps;
    RecordingProgress progress;
    TargetList targets;
    EXPECT_TRUE(AcquireTargets(package.ExeFolder(), targets, progress));

    // The copies come out sorted by name, not in the order they were added. Editor Sim was taken
    // by application 1, which has no SRC sections, so its source folder is empty; both share
    // fields fall back to CSIDL_COMMON_DOCUMENTS because the section sets neither.
    EXPECT_EQ(Describe(targets),
              (std::vector<std::string>{
                  "Editor 2.1 " + tag + "|C:\\E21|" + PackageFolderName("SRC\\Old") +
                      "|0|-1|checked|update|included|nomanual|CSIDL_COMMON_APPDATA|EditorData",
                  "Editor 3.5 " + tag + "|C:\\E35|" + PackageFolderName("SRC\\New") +
                      "|0|-1|checked|update|included|nomanual|CSIDL_COMMON_APPDATA|EditorData",
                  "Editor Sim " + tag +
                      "|C:\\ES||0|-1|checked|noupdate|included|manual|CSIDL_COMMON_DOCUMENTS|CSIDL_COMMON_"
                      "DOCUMENTS",
              }));
    EXPECT_EQ(progress.begun, 1);
    EXPECT_EQ(progress.caption, "M1 Serial 1.00");
    EXPECT_EQ(progress.rangesSet, 1);
    EXPECT_EQ(progress.lower, 0);
    // One step for each pair of application and entry, plus 2 that the search leaves unused: with
    // 2 applications and 5 entries the range ends at 12 and the bar stops at 10.
    EXPECT_EQ(progress.upper, 2 * entries + 2);
    EXPECT_EQ(progress.Steps(), 2 * entries);
    if (pumps.available) {
        // One pump after each step, none before the first.
        std::vector<int> expected{0};
        // The leading 0 belongs to SetPos(0). Step 1 is also set before any pump, step 2 after
        // one, so the list reads 0, 0, 1, 2 and so on.
        for (int step = 0; step < 2 * entries; ++step)
            expected.push_back(step);
        EXPECT_EQ(progress.pumpsAtPositions, expected);
        // One more than the last recorded value, because the last step is followed by a pump too.
        EXPECT_EQ(pumped, 2 * entries);
    }
}

TEST(TargetSearch, DuplicateRuleKeepsACopyOutOnlyWhenItsFolderAndNameAreBothListed) {
    struct Entry {
        std::string name;
        std::string folder;
    };
    struct Case {
        const char* what;
        std::vector<Entry> entries;
        std::vector<Entry> listed; // after sorting
    };
    // The order of the entries matters, since a copy is compared with those already listed. In the
    // case with different records, Simulator in C:\A is dropped because Editor has listed the
    // folder and Simulator in C:\B the name. An empty folder is compared like any other: the
    // second Editor goes, Viewer stays.
    const Case cases[] = {
        {"equal name and folder", {{"Editor", "C:\\A"}, {"Editor", "C:\\A"}}, {{"Editor", "C:\\A"}}},
        {"equal name, other folders",
         {{"Same", "C:\\X1"}, {"Other", "C:\\Y"}, {"Same", "C:\\X2"}},
         {{"Other", "C:\\Y"}, {"Same", "C:\\X1"}, {"Same", "C:\\X2"}}},
        {"equal folder, other names",
         {{"Editor", "C:\\A"}, {"Viewer", "C:\\A"}},
         {{"Editor", "C:\\A"}, {"Viewer", "C:\\A"}}},
        {"folder and name listed by different records",
         {{"Editor", "C:\\A"}, {"Simulator", "C:\\B"}, {"Simulator", "C:\\A"}},
         {{"Editor", "C:\\A"}, {"Simulator", "C:\\B"}}},
        {"comparison is exact",
         {{"Editor", "C:\\A"}, {"editor", "C:\\A"}, {"Editor", "c:\\a"}, {"Editor", "C:\\A\\"}},
         {{"Editor", "C:\\A"}, {"Editor", "c:\\a"}, {"Editor", "C:\\A\\"}, {"editor", "C:\\A"}}},
        {"no folders", {{"Editor", ""}, {"Editor", ""}, {"Viewer", ""}}, {{"Editor", ""}, {"Viewer", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UninstallFixture registry;
        const std::string tag = registry.Tag();
        // Without a SearchMethod key the display-name search runs. The tag is the whole search
        // string, so the names of a case all match, however they are spelled.
        PackageFolder package;
        package.WriteInstallIni("[Install]\nAppCount=1\n[Install@0]\n" + BothLanguages("SearchString", tag));
        for (const Entry& entry : c.entries)
            registry.Add(UninstallValues(entry.name + " " + tag, entry.folder, "1.0"));

        RecordingProgress progress;
        TargetList targets;
        EXPECT_TRUE(AcquireTargets(package.ExeFolder(), targets, progress));
        std::vector<std::string> expected;
        // The same tag is put behind the expected names, as it was behind the registered ones.
        for (const Entry& entry : c.listed)
            expected.push_back(entry.name + " " + tag + "|" + entry.folder);
        EXPECT_EQ(NamesAndFolders(targets), expected);
    }
}

TEST(TargetSearch, ACopyCarriesTheOptionsOfTheFirstApplicationThatSupportsIt) {
    UninstallFixture registry;
    const std::string tag = registry.Tag();
    PackageFolder package;
    std::string ini = "[Install]\nAppCount=3\n";
    // The three applications search for the same names and differ in the version they ask for.
    // Version 2.00 fails the 3.00 of application 0 and is taken by application 1. Application 2
    // would support it as well, but finds its folder and name already listed, so App1 stays.
    const char* supportVersions[] = {"3.00", "1.00", "1.00"};
    for (int app = 0; app < 3; ++app)
        ini += "[Install@" + std::to_string(app) + "]\n" + BothLanguages("SearchString", "Editor," + tag) +
               "SupportVersion=" + supportVersions[app] + "\nTavorin=App" + std::to_string(app) + "\n";
    package.WriteInstallIni(ini);
    registry.Add(UninstallValues("Editor 2 " + tag, "C:\\E2", "2.00")); // too old for application 0
    registry.Add(UninstallValues("Editor 4 " + tag, "C:\\E4", "4.00"));

    RecordingProgress progress;
    TargetList targets;
    EXPECT_TRUE(AcquireTargets(package.ExeFolder(), targets, progress));
    // Stops the test on a wrong count, because the lines below index the list.
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[0].displayName, "Editor 2 " + tag);
    EXPECT_EQ(targets[0].shareSubfolder, "App1");
    EXPECT_EQ(targets[1].displayName, "Editor 4 " + tag);
    EXPECT_EQ(targets[1].shareSubfolder, "App0");
}

TEST(TargetSearch, TheListIsSortedInByteOrder) {
    UninstallFixture registry;
    const std::string tag = registry.Tag();
    PackageFolder package;
    package.WriteInstallIni("[Install]\nAppCount=1\n[Install@0]\n" + BothLanguages("SearchString", tag));
    // Added in an order that is not the sorted one. In byte order capital letters come before
    // small ones, so Zeta stands before alpha.
    for (const char* name : {"beta", "Alpha", "Zeta", "alpha"})
        registry.Add(UninstallValues(std::string(name) + " " + tag, std::string("C:\\") + name));

    RecordingProgress progress;
    TargetList targets;
    EXPECT_TRUE(AcquireTargets(package.ExeFolder(), targets, progress));
    EXPECT_EQ(NamesAndFolders(targets),
              (std::vector<std::string>{"Alpha " + tag + "|C:\\Alpha", "Zeta " + tag + "|C:\\Zeta",
                                        "alpha " + tag + "|C:\\alpha", "beta " + tag + "|C:\\beta"}));
}

TEST(TargetSearch, GuidSearchLooksUpEachApplicationsSubkey) {
    UninstallFixture registry;
    const std::string tag = registry.Tag();
    const std::string editor = registry.NewGuid();
    const std::string nameless = registry.NewGuid();
    // Gets no subkey, so application 2 looks for a GUID that the registry does not have.
    const std::string absent = registry.NewGuid();
    registry.AddSubkey(editor, UninstallValues("Editor " + tag, "C:\\Editor", "2.50"));
    // The subkey exists and is found, but without a display name the copy is not listed.
    registry.AddSubkey(nameless, UninstallValues(std::nullopt, "C:\\Nameless", "2.50"));
    // The method is written in small letters here and must still select the GUID search.
    PackageFolder package;
    package.WriteInstallIni("[Install]\nAppCount=3\nSearchMethod=guid\n"
                            // Cut to the 38 characters of a GUID in braces.
                            "[Install@0]\nGUID=" +
                            editor +
                            "XY\nSRCCount=1\nUpdateInfo=on\n"
                            "[Install@0SRC0]\nSRC=SRC\\Editor\n"
                            "[Install@1]\nGUID=" +
                            nameless +
                            "\n"
                            "[Install@2]\nGUID=" +
                            absent + "\n");

    PumpCounter pumps;
    RecordingProgress progress;
    TargetList targets;
    EXPECT_TRUE(AcquireTargets(package.ExeFolder(), targets, progress));
    EXPECT_EQ(Describe(targets),
              std::vector<std::string>{"Editor " + tag + "|C:\\Editor|" + PackageFolderName("SRC\\Editor") +
                                       "|0|-1|checked|"
                                       "update|included|nomanual|CSIDL_COMMON_DOCUMENTS|"
                                       "CSIDL_COMMON_DOCUMENTS"});
    EXPECT_EQ(progress.lower, 0);
    // This search takes one step for each application, whether or not it finds a copy, plus the
    // same 2 unused: 3 applications give 5.
    EXPECT_EQ(progress.upper, 5);
    EXPECT_EQ(progress.Steps(), 3);
    if (pumps.available) {
        // The steps 1, 2 and 3 are set after 0, 1 and 2 pumps; the first 0 is that of SetPos(0).
        EXPECT_EQ(progress.pumpsAtPositions, (std::vector<int>{0, 0, 1, 2}));
    }
}

// Application numbers are 8-bit: Install@255 is the last section that can
// add a copy, the 257th application reads Install@0 again (never
// Install@256), and both searches stop after the 256th, however large
// AppCount is.
TEST(TargetSearch, ApplicationLoopsStopAfterThe256th) {
    UninstallFixture registry;
    const std::string tag = registry.Tag();
    const std::string first = registry.NewGuid();
    const std::string last = registry.NewGuid();
    const std::string beyond = registry.NewGuid();
    registry.AddSubkey(first, UninstallValues("First " + tag, "C:\\First"));
    registry.AddSubkey(last, UninstallValues("Last " + tag, "C:\\Last"));
    // A copy that could be found, so it would show up in the list if Install@256 were ever read.
    registry.AddSubkey(beyond, UninstallValues("Beyond " + tag, "C:\\Beyond"));
    const std::string firstFound = "First " + tag + "|C:\\First";
    const std::string lastFound = "Last " + tag + "|C:\\Last";
    // Entries do not change from here on, so one count serves all the cases.
    const int entries = CountEntries();

    struct Case {
        const char* appCount;
        std::vector<std::string> found;
        // Counted up to the limit of 256, not as AppCount says; the number of steps is worked out
        // from it.
        int apps; // applications searched
    };
    const Case cases[] = {
        {"1", {firstFound}, 1},
        {"255", {firstFound}, 255},
        {"256", {firstFound, lastFound}, 256},
        {"257", {firstFound, lastFound}, 256},
        {"100000", {firstFound, lastFound}, 256},
        {"2147483647", {firstFound, lastFound}, 256},
        {"4294967295", {}, 0}, // negative as a 32-bit number: 0
    };
    for (const char* method : {"GUID", "DisplayName"}) {
        const bool guid = std::string(method) == "GUID";
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(method) + ", AppCount=" + c.appCount);
            PackageFolder package;
            // Writes one section with the key that the current method reads, so the same three
            // sections serve both searches. The numbers between 0 and 255 get no section: they
            // find nothing, but still count as applications searched.
            auto app = [&](int number, const std::string& guidValue, const std::string& name) {
                return "[Install@" + std::to_string(number) + "]\n" +
                       (guid ? "GUID=" + guidValue + "\n" : BothLanguages("SearchString", name + " " + tag));
            };
            package.WriteInstallIni("[Install]\nAppCount=" + std::string(c.appCount) +
                                    "\nSearchMethod=" + method + "\n" + app(0, first, "First") +
                                    app(255, last, "Last") + app(256, beyond, "Beyond"));
            RecordingProgress progress;
            TargetList targets;
            EXPECT_TRUE(AcquireTargets(package.ExeFolder(), targets, progress));
            EXPECT_EQ(NamesAndFolders(targets), c.found);
            // The GUID search steps once for each application, the other once for each entry of
            // each application: 256 applications and 3 entries make 768 steps and a range up to
            // 770.
            const int steps = guid ? c.apps : c.apps * entries;
            EXPECT_EQ(progress.Steps(), steps);
            // With no application to search the range is not set, and upper keeps its -1.
            if (c.apps > 0) {
                EXPECT_EQ(progress.upper, steps + 2);
            }
        }
    }
}

// Takes the interface language as the parameter, so the same test runs once for English and once
// for Japanese.
class SearchLanguage : public testing::TestWithParam<platform::Language> {};

TEST_P(SearchLanguage, TheSearchStringsOfTheInterfaceLanguageAreUsed) {
    // Must stay alive for the whole test, as the keys are chosen by language while the search
    // runs.
    testsupport::ScopedLanguage language(GetParam());
    if (!language.Active())
        GTEST_SKIP() << "the user-interface language cannot be switched to "
                     << testsupport::LanguageName(GetParam()) << " in this process";
    UninstallFixture registry;
    const std::string tag = registry.Tag();
    // Both copies are present in either run, so a search that used the wrong language's string
    // would list the other one.
    registry.Add(UninstallValues("English " + tag, "C:\\En"));
    registry.Add(UninstallValues("Japanese " + tag, "C:\\Ja"));
    PackageFolder package;
    package.WriteInstallIni("[Install]\nAppCount=1\nMaker_ja=MakerJa\nProtocol_en=ProtocolEn\n"
                            "[Install@0]\nSearchString_en=English," +
                            tag + "\nSearchString_ja=Japanese," + tag + "\n");

    RecordingProgress progress;
    TargetList targets;
    EXPECT_TRUE(AcquireTargets(package.ExeFolder(), targets, progress));
    const bool ja = GetParam() == platform::Language::Japanese;
    EXPECT_EQ(NamesAndFolders(targets),
              std::vector<std::string>{ja ? "Japanese " + tag + "|C:\\Ja" : "English " + tag + "|C:\\En"});
    // Maker is given in Japanese only and Protocol in English only. Neither may stand in for the
    // other language, or the caption would have both parts. The blank before ProtocolEn stays
    // although there is no maker.
    EXPECT_EQ(progress.caption, ja ? "MakerJa" : " ProtocolEn");
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, SearchLanguage,
                         testing::Values(platform::Language::English, platform::Language::Japanese),
                         [](const testing::TestParamInfo<platform::Language>& info) {
                             // gtest builds the test's name from this text and accepts just
                             // letters, digits and underscores in it.
                             return std::string(testsupport::LanguageName(info.param));
                         });

TEST(TargetSearch, ThePackageCaptionJoinsMakerProtocolAndVersion) {
    struct Case {
        const char* maker;
        const char* protocol;
        const char* version;
        const char* caption;
    };
    // Protocol and version each bring a blank in front of them when they have a value, whatever
    // came before: without a maker the caption starts with a blank. An empty value adds nothing,
    // not even the blank, so M1 with two empty keys stays "M1".
    const Case cases[] = {
        {"M1", "Serial", "1.00", "M1 Serial 1.00"},
        {nullptr, "Serial", nullptr, " Serial"},
        {nullptr, "Serial", "1.00", " Serial 1.00"},
        {"M1", nullptr, "1.00", "M1 1.00"},
        {"M1", "", "", "M1"},
        {nullptr, nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        PackageFolder package;
        std::string ini = "[Install]\n";
        // A null pointer leaves the key out, while an empty string writes the key without a value.
        if (c.maker)
            ini += BothLanguages("Maker", c.maker);
        if (c.protocol)
            ini += BothLanguages("Protocol", c.protocol);
        if (c.version)
            ini += std::string("Version=") + c.version + "\n";
        package.WriteInstallIni(ini);
        CPackageSettings settings;
        ASSERT_TRUE(LocateInstallIni(settings, package.ExeFolder()));
        EXPECT_EQ(ReadPackageCaption(settings), c.caption);
    }
}

TEST(TargetSearch, NothingIsFoundWithoutAUsablePackageOrMethod) {
    struct Case {
        const char* what;
        std::optional<std::string> installIni;
        bool begin;    // what the progress window's creation gives
        bool acquired; // AcquireTargets' result
        bool searched; // whether a search set the progress range
    };
    UninstallFixture registry;
    const std::string tag = registry.Tag();
    // A copy that the search string matches, so an empty list is due to the package or the method
    // and not to an empty registry.
    registry.Add(UninstallValues("Editor " + tag, "C:\\Editor"));
    const std::string app = "[Install@0]\n" + BothLanguages("SearchString", tag);
    // AcquireTargets fails in two cases, when Install.INI is absent and when the progress window
    // is refused. With an unknown method, no applications or unreadable settings it succeeds with
    // an empty list.
    const Case cases[] = {
        {"no Install.INI", std::nullopt, true, false, false},
        {"progress window not created", "[Install]\nAppCount=1\n" + app, false, false, false},
        {"unknown SearchMethod", "[Install]\nAppCount=1\nSearchMethod=Registry\n" + app, true, true, false},
        {"empty SearchMethod", "[Install]\nAppCount=1\nSearchMethod=\n" + app, true, true, false},
        {"AppCount 0", "[Install]\nAppCount=0\n" + app, true, true, false},
        {"no Install section", app, true, true, false},
        {"GUID search, AppCount 0", "[Install]\nSearchMethod=GUID\n" + app, true, true, false},
        {"unreadable Install.INI", "\xFF\xFE\xFF\xFF garbage", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PackageFolder package;
        if (c.installIni)
            package.WriteInstallIni(*c.installIni);
        RecordingProgress progress;
        progress.allowBegin = c.begin;
        TargetList targets;
        EXPECT_EQ(AcquireTargets(package.ExeFolder(), targets, progress), c.acquired);
        EXPECT_TRUE(targets.empty());
        // Begin comes after Install.INI has been located and before its contents matter: it is not
        // called when the file is absent, but it is for one that cannot be read.
        EXPECT_EQ(progress.begun, c.installIni ? 1 : 0);
        EXPECT_EQ(progress.rangesSet, c.searched ? 1 : 0);
        // Zero steps allows for an initial SetPos(0), but for nothing beyond it.
        EXPECT_EQ(progress.Steps(), 0);
    }
}

TEST(TargetSearch, AnUnopenableUninstallKeyGivesAnEmptyList) {
    UninstallFixture registry;
    registry.Add(UninstallValues("Editor " + registry.Tag(), "C:\\Editor"));
    // The entry is added first, so the key exists and its removal is what the searches meet.
    if (!registry.RemoveUninstallKey())
        GTEST_SKIP() << "the Uninstall key cannot be removed from this registry";
    PackageFolder package;
    // The section has both a search string and a GUID, so either search would have something to
    // look for.
    const std::string guid = registry.NewGuid();
    package.WriteInstallIni("[Install]\nAppCount=1\n[Install@0]\n" + BothLanguages("SearchString", "Editor") +
                            "GUID=" + guid + "\n");
    CPackageSettings settings;
    ASSERT_TRUE(LocateInstallIni(settings, package.ExeFolder()));

    RecordingProgress progress;
    TargetList targets;
    // Called directly, both searches report that the key could not be opened, and they do so
    // before they set a range.
    EXPECT_FALSE(SearchByDisplayName(settings, targets, progress));
    EXPECT_FALSE(SearchByGuid(settings, targets, progress));
    EXPECT_TRUE(targets.empty());
    EXPECT_EQ(progress.rangesSet, 0);

    // The failure of the search is not passed on: the acquisition itself still succeeds, with
    // nothing in the list.
    EXPECT_TRUE(AcquireTargets(package.ExeFolder(), targets, progress));
    EXPECT_TRUE(targets.empty());
}

TEST(TargetSearch, AnEmptyUninstallKeyFailsTheDisplayNameSearchOnly) {
    UninstallFixture registry;
    // The case needs a key without any entries, which can be counted on only in a registry of the
    // test's own.
    if (!registry.Isolated())
        GTEST_SKIP() << "the Uninstall key of this registry holds other programs' entries";
    PackageFolder package;
    package.WriteInstallIni("[Install]\nAppCount=1\n[Install@0]\n" + BothLanguages("SearchString", "Editor") +
                            "GUID=" + registry.NewGuid() + "\n");
    CPackageSettings settings;
    ASSERT_TRUE(LocateInstallIni(settings, package.ExeFolder()));

    // Each search gets its own recorder, so that the counts of one do not run into the other's.
    RecordingProgress byName;
    TargetList targets;
    EXPECT_FALSE(SearchByDisplayName(settings, targets, byName));
    EXPECT_EQ(byName.rangesSet, 0);

    RecordingProgress byGuid;
    // The GUID search does not depend on the number of entries. It looks up its one application,
    // finds nothing and still succeeds, with 1 step in a range up to 1 + 2 = 3.
    EXPECT_TRUE(SearchByGuid(settings, targets, byGuid));
    EXPECT_EQ(byGuid.upper, 3);
    EXPECT_EQ(byGuid.Steps(), 1);
    EXPECT_TRUE(targets.empty());
}

TEST(LocateInstallIniTest, WithoutTheInstallersFolderTheWorkingFolderIsNotSearched) {
    testsupport::PackageFolder package;
    package.WriteInstallIni("[Install]\nAppCount=1\n");
    // The working folder belongs to the whole process, so it is kept here and put back before
    // anything is checked.
    const std::filesystem::path saved = std::filesystem::current_path();
    std::filesystem::current_path(package.ExeFolder());
    CPackageSettings settings;
    // With an empty folder the bare name Install.INI would be resolved against the working folder,
    // where the file does exist at this moment. The result is stored, so that the check can wait
    // until the folder is restored.
    const bool foundWithoutFolder = LocateInstallIni(settings, "");
    std::filesystem::current_path(saved);
    EXPECT_FALSE(foundWithoutFolder);
    // The same package is found once its folder is given, so the failure above was not due to the
    // file.
    EXPECT_TRUE(LocateInstallIni(settings, package.ExeFolder()));
}
