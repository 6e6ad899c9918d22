// Reading Install.INI and Extend.INI through CPackageSettings, on files
// written into temporary package folders.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "installer/package/PackageSettings.h"
#include "package/PackageFixtures.h"
#include "platform/Paths.h"

using testsupport::PackageFolder;

namespace {

// Expected for both the share folder and the share subfolder when their keys are missing.
const std::string kCommonDocuments = "CSIDL_COMMON_DOCUMENTS";

// Binds `settings` to the folder's Install.INI (or `name`.INI).
void Bind(CPackageSettings& settings, const PackageFolder& folder, const std::string& name = "Install") {
    // Locate's result is dropped here, so a wrong name does not stop a test at this point: the
    // readers then give their defaults and the later expectations fail instead. Tests that must
    // know whether the file exists call Locate themselves.
    settings.Reset();
    // The folder already ends in a separator and the name and extension are simply appended, so
    // "Install" and ".INI" give <folder>/Install.INI.
    settings.Locate("", folder.ExeFolder(), name, ".INI");
}

// Calls any reader of the whole file through a member pointer and checks on each call that the
// returned count equals the length of the text, so a reader that reported the uncut length would
// fail here. Default arguments do not travel with a member pointer, which is why the size is
// passed explicitly. The size counts one place more than the text may hold: 5 yields at most 4
// characters.
std::string Text(std::size_t (CPackageSettings::*read)(std::string&, std::size_t), CPackageSettings& settings,
                 std::size_t size = CPackageSettings::kValueSize) {
    std::string text;
    std::size_t copied = (settings.*read)(text, size);
    EXPECT_EQ(copied, text.size());
    return text;
}

// Works as Text does, for readers that take an application number. The size has no default because
// the limits differ by key: kGuidSize for the GUID, kShareSize for the two share values.
std::string AppText(std::size_t (CPackageSettings::*read)(std::uint8_t, std::string&, std::size_t),
                    CPackageSettings& settings, std::uint8_t app, std::size_t size) {
    std::string text;
    std::size_t copied = (settings.*read)(app, text, size);
    EXPECT_EQ(copied, text.size());
    return text;
}

// `app` and `source` together select the section, so 0 and 1 read from [Install@0SRC1]. No size is
// passed; the limit test below shows the cut at 1023 characters.
std::string SourceFolder(CPackageSettings& settings, std::uint8_t app, std::uint8_t source) {
    std::string text;
    std::size_t copied = settings.ReadSourceFolder(app, source, text);
    EXPECT_EQ(copied, text.size());
    return text;
}

} // namespace

// Two ways to fail are told apart: a missing file still leaves its composed path in Path(), while
// a path that is too long leaves Path() empty.
TEST(PackageSettings, LocateComposesThePathAndTellsWhetherTheFileExists) {
    PackageFolder folder;
    folder.WriteInstallIni("[Install]\nAppCount=1\n");
    CPackageSettings settings;

    EXPECT_TRUE(settings.Locate("", folder.ExeFolder(), "Install", ".INI"));
    EXPECT_EQ(settings.Path(), folder.ExeFolder() + "Install.INI");

    // The same object is located a second time without a Reset, and the new path must replace the
    // first.
    EXPECT_FALSE(settings.Locate("", folder.ExeFolder(), "Extend", ".INI"));
    EXPECT_EQ(settings.Path(), folder.ExeFolder() + "Extend.INI");

    // The composed path must fit the system's limit (260 characters on Windows).
    EXPECT_FALSE(settings.Locate("", folder.ExeFolder() + std::string(platform::MaxPathLength(), 'd'),
                                 "Install", ".INI"));
    // The added folder name alone is as long as the limit, so the path is too long on every
    // platform, whatever the temporary folder is called. A cut path must not remain, as it could
    // name another file.
    EXPECT_EQ(settings.Path(), "");
}

TEST(PackageSettings, AMissingFileYieldsEveryDefault) {
    PackageFolder folder; // no settings file at all
    CPackageSettings settings;
    // An assertion rather than an expectation: if a file were found, the defaults checked below
    // would prove nothing.
    ASSERT_FALSE(settings.Locate("", folder.ExeFolder(), "Install", ".INI"));

    EXPECT_EQ(Text(&CPackageSettings::ReadVersion, settings), "");
    EXPECT_EQ(settings.ReadAppCount(), 0u);
    EXPECT_EQ(settings.ReadSearchMethod(), SearchMethod::DisplayName);
    EXPECT_EQ(Text(&CPackageSettings::ReadMaker, settings), "");
    EXPECT_EQ(Text(&CPackageSettings::ReadProtocol, settings), "");
    EXPECT_EQ(AppText(&CPackageSettings::ReadGuid, settings, 0, CPackageSettings::kGuidSize), "");
    // The list starts with an entry so that a reader that cleared it would be noticed; an empty
    // list would look the same either way.
    std::vector<std::string> list{"kept"};
    EXPECT_EQ(settings.ReadSearchStrings(0, list), 0u);
    EXPECT_EQ(settings.ReadExcludeStrings(0, list), 0u);
    EXPECT_EQ(list, std::vector<std::string>{"kept"});
    EXPECT_EQ(settings.ReadSupportVersion(0), 0u);
    EXPECT_EQ(settings.ReadSourceCount(0), 0u);
    EXPECT_FALSE(settings.ReadUpdateInfo(0));
    EXPECT_FALSE(settings.ReadManual(0));
    // Folder and subfolder share one default text, so a caller cannot tell from the subfolder
    // alone whether its key was there.
    EXPECT_EQ(AppText(&CPackageSettings::ReadShareFolder, settings, 0, CPackageSettings::kShareSize),
              kCommonDocuments);
    EXPECT_EQ(AppText(&CPackageSettings::ReadShareSubfolder, settings, 0, CPackageSettings::kShareSize),
              kCommonDocuments);
    // A missing bound reads as 0, the same number that the shipped template yields for a range
    // without an upper bound.
    SourceVersionRange range = settings.ReadSourceVersionRange(0, 0);
    EXPECT_EQ(range.supportVerOld, 0u);
    EXPECT_EQ(range.supportVerLast, 0u);
    EXPECT_EQ(SourceFolder(settings, 0, 0), "SRC");

    // The link is on without any file, although its address and tip are empty. A caller that shows
    // the link has to cope with an empty address.
    EXPECT_TRUE(settings.IsSupportLinkOn());
    EXPECT_EQ(Text(&CPackageSettings::ReadSupportUrl, settings), "");
    EXPECT_EQ(Text(&CPackageSettings::ReadSupportTipText, settings), "");
    EXPECT_EQ(Text(&CPackageSettings::ReadExplanation, settings), "");
}

// Sections are numbered by application and by source, and the gaps are deliberate: applications 0
// and 12 have sections, 1 to 11 have none. This shows that each read goes to exactly its own
// section.
TEST(PackageSettings, ReadsEachKeyFromItsNumberedSection) {
    PackageFolder folder;
    folder.WriteInstallIni("[Install]\n"
                           "Version=1.00\n"
                           "AppCount=13\n"
                           "SearchMethod=GUID\n"
                           "Maker_en=M1\nMaker_ja=M1\n"
                           "Protocol_en=Serial\nProtocol_ja=Serial\n"
                           "[Install@0]\n"
                           "GUID={00000000-0000-0000-0000-000000000000}\n"
                           "SupportVersion=2.10.100\n"
                           "SRCCount=2\n"
                           "UpdateInfo=ON\n"
                           "ShareFolder=CSIDL_COMMON_APPDATA\n"
                           "Tavorin=Editor Data\n"
                           "[Install@0SRC1]\n"
                           "SupportVerOld=2.50\n"
                           "SupportVerLast=3.00\n"
                           "SRC=SRC\\V25\n"
                           "[Install@12]\n"
                           "GUID={12}\n"
                           "Manual=On\n"
                           "SRCCount=7\n"
                           "[Install@12SRC3]\n"
                           "SRC=SRC\\Twelve\n");
    // Maker and Protocol carry the same value for both languages, so these expectations hold
    // whichever user-interface language is in effect.
    CPackageSettings settings;
    Bind(settings, folder);

    EXPECT_EQ(Text(&CPackageSettings::ReadVersion, settings), "1.00");
    EXPECT_EQ(settings.ReadAppCount(), 13u);
    EXPECT_EQ(settings.ReadSearchMethod(), SearchMethod::Guid);
    EXPECT_EQ(Text(&CPackageSettings::ReadMaker, settings), "M1");
    EXPECT_EQ(Text(&CPackageSettings::ReadProtocol, settings), "Serial");

    EXPECT_EQ(AppText(&CPackageSettings::ReadGuid, settings, 0, CPackageSettings::kGuidSize),
              "{00000000-0000-0000-0000-000000000000}");
    // The dots are dropped and the digits read as one number: "2.10.100" becomes 210100. The parts
    // are not weighed separately, so 2.10.100 ranks above 3.00, which is 300.
    EXPECT_EQ(settings.ReadSupportVersion(0), 210100u);
    EXPECT_EQ(settings.ReadSourceCount(0), 2u);
    EXPECT_TRUE(settings.ReadUpdateInfo(0));
    // Application 0 has no Manual key while application 12 has one set to On; a read that strayed
    // into another section would give true here.
    EXPECT_FALSE(settings.ReadManual(0));
    EXPECT_EQ(AppText(&CPackageSettings::ReadShareFolder, settings, 0, CPackageSettings::kShareSize),
              "CSIDL_COMMON_APPDATA");
    // The subfolder is stored under the key Tavorin, not under a name like that of the reader.
    EXPECT_EQ(AppText(&CPackageSettings::ReadShareSubfolder, settings, 0, CPackageSettings::kShareSize),
              "Editor Data");
    SourceVersionRange range = settings.ReadSourceVersionRange(0, 1);
    EXPECT_EQ(range.supportVerOld, 250u);
    EXPECT_EQ(range.supportVerLast, 300u);
    // A folder that comes from the file is compared in the form PackageFolderName gives it, since
    // the backslash in the file is not the separator on every platform.
    EXPECT_EQ(SourceFolder(settings, 0, 1), testsupport::PackageFolderName("SRC\\V25"));
    EXPECT_EQ(SourceFolder(settings, 0, 0), "SRC"); // section without the key

    // Numbers are written in decimal without leading zeros.
    EXPECT_EQ(AppText(&CPackageSettings::ReadGuid, settings, 12, CPackageSettings::kGuidSize), "{12}");
    EXPECT_TRUE(settings.ReadManual(12));
    // The count is returned as written. Only source 3 of application 12 has a section here, yet
    // the result is 7, so a caller that walks the sources has to expect defaults for some of them.
    EXPECT_EQ(settings.ReadSourceCount(12), 7u);
    EXPECT_EQ(SourceFolder(settings, 12, 3), testsupport::PackageFolderName("SRC\\Twelve"));
    // [Install@12] begins with the same characters as [Install@1]. Matching section names by
    // prefix would return "{12}" here instead of nothing.
    EXPECT_EQ(AppText(&CPackageSettings::ReadGuid, settings, 1, CPackageSettings::kGuidSize), "");
}

// Every value in the file is longer than its reader allows, and each expectation is the part that
// remains. The helpers also check that the returned count is that of the cut text.
TEST(PackageSettings, ValuesAreCutToTheirLimitMinusOne) {
    PackageFolder folder;
    // 1500 characters exceed both the 1023 kept for general values and the 511 kept for the share
    // values, so one text serves all of them.
    const std::string longText(1500, 'v');
    folder.WriteInstallIni("[Install]\n"
                           "Version=" +
                           longText +
                           "\n"
                           "[Install@0]\n"
                           "GUID={00000000-0000-0000-0000-000000000000}XYZ\n"
                           "SupportVersion=1.2.3.4.5.6.7.8.9\n"
                           "ShareFolder=" +
                           longText +
                           "\n"
                           "Tavorin=" +
                           longText +
                           "\n"
                           "SRCCount=1\n"
                           "[Install@0SRC0]\n"
                           "SupportVerOld=9.8.7.6.5.4.3.2.1\n"
                           "SupportVerLast=9.9.9.9.9.9.9.12\n"
                           "SRC=" +
                           longText + "\n");
    CPackageSettings settings;
    Bind(settings, folder);

    EXPECT_EQ(Text(&CPackageSettings::ReadVersion, settings), std::string(1023, 'v'));
    // A smaller size given by the caller applies as well: 5 leaves four characters.
    EXPECT_EQ(Text(&CPackageSettings::ReadVersion, settings, 5), "vvvv");
    // A GUID in braces has 38 characters, and exactly these remain; the trailing XYZ is cut off.
    EXPECT_EQ(AppText(&CPackageSettings::ReadGuid, settings, 0, CPackageSettings::kGuidSize),
              "{00000000-0000-0000-0000-000000000000}");
    // Version bounds keep 15 characters: "1.2.3.4.5.6.7.8".
    EXPECT_EQ(settings.ReadSupportVersion(0), 12345678u);
    SourceVersionRange range = settings.ReadSourceVersionRange(0, 0);
    // "9.8.7.6.5.4.3.2.1" has 17 characters. The first 15 end at the 2, which gives 98765432.
    EXPECT_EQ(range.supportVerOld, 98765432u);
    // This bound has 16 characters, so the cut falls inside its last part: "9.9.9.9.9.9.9.12"
    // loses the 2 and reads as 99999991. Uncut it would be 999999912, which also fits 32 bits, so
    // the cut and not a clamp is what shows here.
    EXPECT_EQ(range.supportVerLast, 99999991u);
    EXPECT_EQ(AppText(&CPackageSettings::ReadShareFolder, settings, 0, CPackageSettings::kShareSize),
              std::string(511, 'v'));
    EXPECT_EQ(AppText(&CPackageSettings::ReadShareSubfolder, settings, 0, CPackageSettings::kShareSize),
              std::string(511, 'v'));
    EXPECT_EQ(SourceFolder(settings, 0, 0), std::string(1023, 'v'));
}

// A missing key and an empty value differ: without the key the search goes by display name, while
// "SearchMethod=" selects None like any unknown word. The whole value has to match, in any case,
// so "GUIDs" is None too.
TEST(PackageSettings, SearchMethodIsGuidDisplayNameOrNone) {
    struct Case {
        // nullopt writes no line at all, whereas an empty string writes the key with nothing after
        // the equals sign.
        std::optional<std::string> value;
        SearchMethod expected;
    };
    const Case cases[] = {
        {std::nullopt, SearchMethod::DisplayName},
        {"DisplayName", SearchMethod::DisplayName},
        {"displayname", SearchMethod::DisplayName},
        {"GUID", SearchMethod::Guid},
        {"guid", SearchMethod::Guid},
        {"Guid", SearchMethod::Guid},
        {"Registry", SearchMethod::None},
        {"", SearchMethod::None},
        {"GUIDs", SearchMethod::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? "SearchMethod=" + *c.value : "no SearchMethod key");
        // The key stands in the single [Install] section, so each case needs a file of its own;
        // the tests of numbered keys put all their cases into one file.
        PackageFolder folder;
        folder.WriteInstallIni("[Install]\nAppCount=1\n" +
                               (c.value ? "SearchMethod=" + *c.value + "\n" : ""));
        CPackageSettings settings;
        Bind(settings, folder);
        EXPECT_EQ(settings.ReadSearchMethod(), c.expected);
    }
}

// Empty tokens vanish wherever they stand, so "Editor,,Sim," gives two tokens and ",,," none.
// Blanks stay part of a token: "Editor, Pro" yields " Pro" with its leading space, which matters
// to whoever compares it with a name.
TEST(PackageSettings, ListsSplitAtCommasWithoutTrimmingAndKeepSixteenTokens) {
    struct Case {
        std::string value;
        std::vector<std::string> tokens;
    };
    std::string seventeen;
    std::vector<std::string> sixteen;
    // Builds "t1,t2,...,t17" and the list of its first sixteen tokens; the seventeenth must be
    // dropped without the read failing.
    for (int i = 1; i <= 17; ++i) {
        seventeen += (i > 1 ? "," : "") + std::string("t") + std::to_string(i);
        if (i <= 16)
            sixteen.push_back("t" + std::to_string(i));
    }
    const std::vector<Case> cases = {
        {"Editor,Pro", {"Editor", "Pro"}},
        {"Editor,,Sim,", {"Editor", "Sim"}},
        {",Editor", {"Editor"}},
        {"Editor, Pro", {"Editor", " Pro"}},
        {",,,", {}},
        {seventeen, sixteen},
    };
    PackageFolder folder;
    std::string ini = "[Install]\nAppCount=" + std::to_string(cases.size()) + "\n";
    // Each case becomes the section of one application, so its index in `cases` is the number to
    // read it by. Both languages get the same value to keep the result independent of the user
    // interface.
    for (std::size_t i = 0; i < cases.size(); ++i)
        ini += "[Install@" + std::to_string(i) + "]\nSearchString_en=" + cases[i].value +
               "\nSearchString_ja=" + cases[i].value + "\nExcludeString_en=" + cases[i].value +
               "\nExcludeString_ja=" + cases[i].value + "\n";
    folder.WriteInstallIni(ini);
    CPackageSettings settings;
    Bind(settings, folder);

    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("list " + cases[i].value);
        // The readers take the application number as 8 bits, which the few cases here fit easily.
        std::uint8_t app = static_cast<std::uint8_t>(i);
        std::vector<std::string> search;
        EXPECT_EQ(settings.ReadSearchStrings(app, search), cases[i].tokens.size());
        EXPECT_EQ(search, cases[i].tokens);
        std::vector<std::string> exclude;
        EXPECT_EQ(settings.ReadExcludeStrings(app, exclude), cases[i].tokens.size());
        EXPECT_EQ(exclude, cases[i].tokens);
    }

    // Tokens are appended to what the caller's list holds; the result is the
    // list's size. A missing key leaves the list alone and gives 0.
    std::vector<std::string> list{"kept"};
    // Two tokens join the one already held, so the result is 3 and not the 2 that were read. A
    // caller that wants the number of new tokens has to start with an empty list.
    EXPECT_EQ(settings.ReadSearchStrings(0, list), 3u);
    EXPECT_EQ(list, (std::vector<std::string>{"kept", "Editor", "Pro"}));
    // One past the last case is an application without a section. The result is 0 although the
    // list still holds three entries, so 0 does not mean that the list is empty.
    EXPECT_EQ(settings.ReadSearchStrings(static_cast<std::uint8_t>(cases.size()), list), 0u);
    EXPECT_EQ(list.size(), 3u);
}

// Words that often mean yes, such as "1" and "yes", leave a flag off, as do an empty value and a
// missing key. "ONE" guards against matching only the beginning.
TEST(PackageSettings, OnFlagsAreOnlyOnForOnInAnyCase) {
    struct Case {
        std::optional<std::string> value;
        bool on;
    };
    const Case cases[] = {
        {"ON", true},   {"on", true},   {"On", true}, {"1", false},          {"yes", false},
        {"OFF", false}, {"ONE", false}, {"", false},  {std::nullopt, false},
    };
    PackageFolder folder;
    std::string ini = "[Install]\n";
    std::size_t n = 0;
    for (const Case& c : cases) {
        // The section header is written even for the case without keys, so that the section
        // numbers stay in step with the cases.
        ini += "[Install@" + std::to_string(n++) + "]\n";
        if (c.value)
            ini += "UpdateInfo=" + *c.value + "\nManual=" + *c.value + "\n";
    }
    folder.WriteInstallIni(ini);
    CPackageSettings settings;
    Bind(settings, folder);

    // Counting starts again so that each case meets the section written for it; both loops have to
    // run through `cases` in the same order.
    n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? "flag " + *c.value : "no flag key");
        std::uint8_t app = static_cast<std::uint8_t>(n++);
        EXPECT_EQ(settings.ReadUpdateInfo(app), c.on);
        EXPECT_EQ(settings.ReadManual(app), c.on);
    }
}

// The rule is the reverse of the one for UpdateInfo and Manual: here only "off", in any case,
// switches off, and anything else, even "No" or "0", leaves the link on.
TEST(ExtendSettings, SupportOffHidesTheLinkAndSkipsAddressAndTip) {
    struct Case {
        std::optional<std::string> support;
        bool linkOn;
    };
    const Case cases[] = {
        {std::nullopt, true}, {"", true},   {"off", false}, {"Off", false},
        {"OFF", false},       {"No", true}, {"0", true},    {"ON", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.support ? "Support=" + *c.support : "no Support key");
        PackageFolder folder;
        // Address and tip are always in the file, so an empty result can come only from the
        // Support value. The explanation lies in another section and has to be read in every case.
        folder.WriteExtendIni("[SupportSite]\n" + (c.support ? "Support=" + *c.support + "\n" : "") +
                              "URL_en=http://support.example/\nURL_ja=http://support.example/\n"
                              "ToolTipTitle_en=Tip\nToolTipTitle_ja=Tip\n"
                              "[Explanation]\nExplanation_en=Tail\nExplanation_ja=Tail\n");
        CPackageSettings settings;
        Bind(settings, folder, "Extend");

        EXPECT_EQ(settings.IsSupportLinkOn(), c.linkOn);
        EXPECT_EQ(Text(&CPackageSettings::ReadSupportUrl, settings),
                  c.linkOn ? "http://support.example/" : "");
        EXPECT_EQ(Text(&CPackageSettings::ReadSupportTipText, settings), c.linkOn ? "Tip" : "");
        EXPECT_EQ(Text(&CPackageSettings::ReadExplanation, settings), "Tail");
    }
}

// Without a [SupportSite] section the link counts as on, just as without the file, and the
// explanation is cut from 1200 to 1023 characters.
TEST(ExtendSettings, AFileWithOnlyAnExplanationShowsTheLinkWithItsDefaults) {
    PackageFolder folder;
    const std::string longTail(1200, 'e');
    folder.WriteExtendIni("[Explanation]\nExplanation_en=" + longTail + "\nExplanation_ja=" + longTail +
                          "\n");
    CPackageSettings settings;
    Bind(settings, folder, "Extend");

    EXPECT_TRUE(settings.IsSupportLinkOn());
    EXPECT_EQ(Text(&CPackageSettings::ReadSupportUrl, settings), "");
    EXPECT_EQ(Text(&CPackageSettings::ReadSupportTipText, settings), "");
    EXPECT_EQ(Text(&CPackageSettings::ReadExplanation, settings), std::string(1023, 'e'));
}

// Runs its test once for each user-interface language; the parameter is the language wanted.
class LanguageKeys : public testing::TestWithParam<platform::Language> {};

TEST_P(LanguageKeys, KeyNamesFollowTheUserInterfaceLanguage) {
    // Has to be set before the first read and to live until the last one, since its destructor
    // ends the selection.
    testsupport::ScopedLanguage language(GetParam());
    // Where the process has a fixed language, the run for the other one is skipped and does not
    // count as a failure.
    if (!language.Active())
        GTEST_SKIP() << "the user-interface language cannot be switched to "
                     << testsupport::LanguageName(GetParam()) << " in this process";
    const bool ja = GetParam() == platform::Language::Japanese;

    PackageFolder folder;
    folder.WriteInstallIni("[Install]\n"
                           "Maker_en=MakerEn\nMaker_ja=MakerJa\n"
                           "Protocol_en=ProtocolEn\nProtocol_ja=ProtocolJa\n"
                           "[Install@0]\n"
                           "SearchString_en=Editor,En\nSearchString_ja=Editor,Ja\n"
                           "ExcludeString_en=SimEn\nExcludeString_ja=SimJa\n");
    // Only one language of the address and only the other of the tool tip.
    folder.WriteExtendIni("[SupportSite]\n"
                          "URL_en=http://en.example/\n"
                          "ToolTipTitle_ja=TipJa\n"
                          "[Explanation]\n"
                          "Explanation_en=TailEn\nExplanation_ja=TailJa\n");
    CPackageSettings install;
    // Two objects are used because each is bound to one file at a time, and the reads below take
    // turns between the two files.
    Bind(install, folder);
    CPackageSettings extend;
    Bind(extend, folder, "Extend");

    EXPECT_EQ(Text(&CPackageSettings::ReadMaker, install), ja ? "MakerJa" : "MakerEn");
    EXPECT_EQ(Text(&CPackageSettings::ReadProtocol, install), ja ? "ProtocolJa" : "ProtocolEn");
    std::vector<std::string> search;
    install.ReadSearchStrings(0, search);
    // The first token is the same in both languages, so the second one tells which key was read.
    EXPECT_EQ(search, (std::vector<std::string>{"Editor", ja ? "Ja" : "En"}));
    std::vector<std::string> exclude;
    install.ReadExcludeStrings(0, exclude);
    EXPECT_EQ(exclude, std::vector<std::string>{ja ? "SimJa" : "SimEn"});

    // There is no fallback to the other language: the file has only URL_en, so Japanese gets an
    // empty address, and with only ToolTipTitle_ja English gets an empty tip.
    EXPECT_EQ(Text(&CPackageSettings::ReadSupportUrl, extend), ja ? "" : "http://en.example/");
    EXPECT_EQ(Text(&CPackageSettings::ReadSupportTipText, extend), ja ? "TipJa" : "");
    EXPECT_EQ(Text(&CPackageSettings::ReadExplanation, extend), ja ? "TailJa" : "TailEn");
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, LanguageKeys,
                         testing::Values(platform::Language::English, platform::Language::Japanese),
                         [](const testing::TestParamInfo<platform::Language>& info) {
                             // The language name becomes part of the test name, where GoogleTest
                             // accepts only letters, digits and underscores.
                             return std::string(testsupport::LanguageName(info.param));
                         });
