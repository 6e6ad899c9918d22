// The settings templates that the packages ship (packaging/), read through
// CPackageSettings as the installer reads them: the comments are no keys, and
// the template as shipped describes a package that installs its one tree.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "installer/package/PackageSettings.h"
#include "installer/package/VersionNumber.h"
#include "package/PackageFixtures.h"

using testsupport::PackageFolder;

namespace {

// The path climbs two folders from the test data to reach packaging/. GoogleTest's fatal
// assertions need a function that returns void, so a missing template is recorded as a failure and
// an empty text returned; the caller's expectations then fail as well.
std::string Template(const std::string& name) {
    std::optional<std::string> text =
        testsupport::ReadFile(std::string(QUARNEL_TEST_DATA) + "/../../packaging/" + name);
    EXPECT_TRUE(text.has_value()) << name;
    return text.value_or("");
}

} // namespace

// Pins the shipped values, so a change to the template has to be repeated here.
TEST(PackageTemplate, InstallIniDescribesOnePackageTreeForEveryVersionFromItsLowest) {
    // The expected texts are those of the English keys, so the test is skipped where English
    // cannot be put into effect.
    testsupport::ScopedLanguage language(platform::Language::English);
    if (!language.Active())
        GTEST_SKIP() << "the English user interface is not in effect";
    PackageFolder folder;
    folder.WriteInstallIni(Template("Install.INI"));
    CPackageSettings settings;
    ASSERT_TRUE(settings.Locate("", folder.ExeFolder(), "Install", ".INI"));

    std::string text;
    settings.ReadVersion(text);
    EXPECT_EQ(text, "1.00");
    EXPECT_EQ(settings.ReadAppCount(), 1u);
    EXPECT_EQ(settings.ReadSearchMethod(), SearchMethod::DisplayName);
    // The same string serves every read: a text reader replaces what it holds, while the list
    // readers append.
    settings.ReadMaker(text);
    EXPECT_EQ(text, "Example Maker");
    settings.ReadProtocol(text);
    EXPECT_EQ(text, "ZORVA Serial");

    std::vector<std::string> search, exclude;
    settings.ReadSearchStrings(0, search);
    settings.ReadExcludeStrings(0, exclude);
    EXPECT_EQ(search, std::vector<std::string>{"Tavorin Editor"});
    EXPECT_EQ(exclude, std::vector<std::string>{"Viewer"});
    // The commented-out GUID line is no key.
    EXPECT_EQ(settings.ReadGuid(0, text), 0u);
    // Both sides go through VersionNumber, so "1.00" stands for 100. The source's lower bound
    // below is the same number, which leaves no supported version without a tree.
    EXPECT_EQ(settings.ReadSupportVersion(0), VersionNumber("1.00"));
    EXPECT_TRUE(settings.ReadUpdateInfo(0));
    EXPECT_FALSE(settings.ReadManual(0));
    settings.ReadShareFolder(0, text);
    EXPECT_EQ(text, "CSIDL_COMMON_DOCUMENTS");
    settings.ReadShareSubfolder(0, text);
    EXPECT_EQ(text, "Tavorin");

    // The reads below need source 0 to exist, so the test stops here if the count differs.
    ASSERT_EQ(settings.ReadSourceCount(0), 1u);
    SourceVersionRange range = settings.ReadSourceVersionRange(0, 0);
    EXPECT_EQ(range.supportVerOld, VersionNumber("1.00"));
    EXPECT_EQ(range.supportVerLast, 0u) << "no upper bound";
    settings.ReadSourceFolder(0, 0, text);
    // Read with the platform's separator.
    for (char& c : text)
        if (c == '\\')
            c = '/';
    EXPECT_EQ(text, "SRC/Tavorin") << "the tree that /p copies";
}

// Support must not be off in the template: address and tip would then read as empty, and both
// expectations for them would fail along with the one for the link.
TEST(PackageTemplate, ExtendIniShowsTheSupportLinkWithItsTexts) {
    testsupport::ScopedLanguage language(platform::Language::English);
    if (!language.Active())
        GTEST_SKIP() << "the English user interface is not in effect";
    PackageFolder folder;
    folder.WriteExtendIni(Template("Extend.INI"));
    CPackageSettings settings;
    ASSERT_TRUE(settings.Locate("", folder.ExeFolder(), "Extend", ".INI"));

    EXPECT_TRUE(settings.IsSupportLinkOn());
    std::string text;
    settings.ReadSupportUrl(text);
    EXPECT_EQ(text, "https://support.example.com/en/zorva");
    settings.ReadSupportTipText(text);
    EXPECT_EQ(text, "Support site of the ZORVA driver");
    settings.ReadExplanation(text);
    EXPECT_EQ(text, "This package installs the ZORVA serial driver.");
}
