/*
 * Checks the files of a package folder and adds what it finds to a CheckReport, without stopping
 * at the first problem. CheckPackageFiles builds one FileCheck and lets Run go through the steps,
 * then has AddLineNumbers look up where each problem stands. LoadInstallIni must come before the
 * other Install.INI steps, because it settles the path, the settings reader and the scan that they
 * share. When it fails, Run ends early and returns false. Extend.INI and InstallList.txt are
 * optional and get scans of their own, so their absence is no problem.
 */
#include "PackageCheck.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "PackageFileCheck.h"
#include "installer/resources/resource.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/Resources.h"
#include "platform/Text.h"

namespace packagecheck {

const char kInstallIni[] = "Install.INI";
const char kExtendIni[] = "Extend.INI";
const char kInstallList[] = "InstallList.txt";

// Both spellings of a key point at the same SettingsKey, so a check that starts from either one
// reaches the same description of the key.
KnownSection Known(std::string name, SettingsSection section) {
    KnownSection known{std::move(name), {}};
    for (const SettingsKey* key : AllSettingsKeys()) {
        if (key->section != section)
            continue;
        known.keys.push_back({key->name, key});
        if (key->japanese)
            known.keys.push_back({key->japanese, key});
    }
    return known;
}

std::string AppSection(unsigned app) {
    return SettingsSectionName(SettingsSection::Application, app);
}

std::string SourceSection(unsigned app, unsigned source) {
    return SettingsSectionName(SettingsSection::Source, app, source);
}

// Judges the text alone and looks nothing up on disk. An empty path is the folder itself and
// passes.
bool StaysInside(const std::string& relative) {
    if (relative.empty())
        return true;
    // The drive test looks only at the second character, so "C:x", which is relative to a drive's
    // current folder, is refused like "C:\x". One leading separator is enough to refuse a path,
    // which covers network paths too.
    if (relative[0] == '\\' || relative[0] == '/' || (relative.size() >= 2 && relative[1] == ':'))
        return false;
    int depth = 0;
    for (const std::string& part : platform::SplitTokens(relative, "\\/")) {
        if (part == "..") {
            // The depth is tested at each "..", not once at the end: "a/../b" goes 1, 0, 1 and
            // passes, while "../a" would end at 0 again but has already left the folder at -1.
            if (--depth < 0)
                return false;
        } else if (part != ".") {
            ++depth;
        }
    }
    return true;
}

std::string ShownPath(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// The default handed to the reader is empty, so callers cannot tell a missing key from one without
// a value. The buffer starts at full size because the reader writes straight into it, then shrinks
// to the length returned.
std::string RawValue(const std::string& path, const std::string& section, const std::string& key) {
    std::string text(CPackageSettings::kValueSize, '\0');
    text.resize(platform::ReadProfileString(section, key, "", &text[0], text.size(), path));
    return text;
}

// Returns an empty string for a name without a language suffix. The suffix is matched in any case
// but comes back in lower case: "URL_EN" gives "URL_ja". The length test also keeps size() - 3
// from wrapping around on short names.
std::string OtherLanguageKey(const std::string& key) {
    if (key.size() < 3)
        return std::string();
    const std::string stem = key.substr(0, key.size() - 3);
    const std::string suffix = key.substr(key.size() - 3);
    if (platform::EqualsNoCase(suffix, "_en"))
        return stem + "_ja";
    if (platform::EqualsNoCase(suffix, "_ja"))
        return stem + "_en";
    return std::string();
}

// The end is exclusive, so equal bounds hold nothing: old 5 and last 5 is empty, old 5 and last 6
// holds 5. A last of 0 has to be ruled out first, or each open range would count as empty.
bool IsEmptyRange(const SourceVersionRange& range) {
    return range.supportVerLast != 0 && range.supportVerLast <= range.supportVerOld;
}

// The two folder-wide checks come before Install.INI is loaded, so their problems are reported
// even when that file is missing or unreadable. A true result says that Install.INI was read, not
// that the package has no problems.
bool FileCheck::Run() {
    CheckDuplicateFiles();
    CheckPackageEntries();
    if (!LoadInstallIni())
        return false;
    CheckEncoding(kInstallIni, installScan);
    CheckCount("Install", "AppCount");

    const unsigned appCount = settings.ReadAppCount();
    if (appCount == 0)
        report.Error("no-applications", kInstallIni, std::string("Install"), std::string("AppCount"),
                     "AppCount is missing or 0: no application is searched");
    else if (appCount > CPackageSettings::kNumberCount)
        report.Warning("application-count-wraps", kInstallIni, std::string("Install"),
                       std::string("AppCount"),
                       "AppCount " + std::to_string(appCount) +
                           " is over 256: application numbers are 8-bit, so the 257th reads Install@0 again");

    // An unknown method is reported once here; CheckApplication gets it as well and then skips its
    // search test, so the error is not repeated for each application.
    const SearchMethod method = settings.ReadSearchMethod();
    if (method == SearchMethod::None)
        report.Error("unknown-search-method", kInstallIni, std::string("Install"),
                     std::string("SearchMethod"),
                     "\"" + RawValue(installIni, "Install", "SearchMethod") +
                         "\" is neither DisplayName nor GUID: no search runs at all");

    CheckLanguageKey(kInstallIni, installIni, "Install", IDS_KEY_MAKER);
    CheckLanguageKey(kInstallIni, installIni, "Install", IDS_KEY_PROTOCOL);

    // The sections that may appear follow from the counts in the file itself: an AppCount of 2
    // with one source each gives Install, two application sections and two source sections, five
    // in all.
    std::vector<KnownSection> known = {Known("Install", SettingsSection::Install)};
    // The limit keeps the number within the 8 bits it is cast to below; without it, application
    // 256 would be read as application 0 again.
    for (unsigned app = 0; app < std::min(appCount, CPackageSettings::kNumberCount); ++app) {
        known.push_back(Known(AppSection(app), SettingsSection::Application));
        const unsigned sources = std::min(settings.ReadSourceCount(static_cast<std::uint8_t>(app)),
                                          CPackageSettings::kNumberCount);
        for (unsigned m = 0; m < sources; ++m)
            known.push_back(Known(SourceSection(app, m), SettingsSection::Source));
    }
    CheckSections(kInstallIni, installIni, installScan, known);

    for (unsigned app = 0; app < std::min(appCount, CPackageSettings::kNumberCount); ++app)
        CheckApplication(app, method);

    CheckExtendIni();
    CheckInstallList();

    // The lookup uses the platform's separator, while the report names the folder with "/" on each
    // platform.
    const std::string tavorin = std::string("SRC") + platform::Separator() + "Tavorin";
    // Only a warning, since the tree matters to a /p install alone.
    if (!FolderExists(tavorin))
        report.Warning("missing-package-tree", "SRC/Tavorin", std::nullopt, std::nullopt,
                       "the package has no SRC/Tavorin: a /p install would copy nothing and fail");
    else
        CheckTree(tavorin);
    return true;
}

// `app` must be below CPackageSettings::kNumberCount, as Run ensures, because the settings reader
// takes an 8-bit number. Only the test for an empty search value depends on the method; the lists,
// version, counts and sources are checked whichever method the package uses.
void FileCheck::CheckApplication(unsigned app, SearchMethod method) {
    const std::uint8_t number = static_cast<std::uint8_t>(app);
    const std::string section = AppSection(app);
    if (method == SearchMethod::DisplayName) {
        std::vector<std::string> tokens;
        if (settings.ReadSearchStrings(number, tokens) == 0)
            report.Error("empty-search-list", kInstallIni, section, platform::LoadText(IDS_KEY_SEARCH_STRING),
                         "no search token for the display-name search: this application matches nothing");
    } else if (method == SearchMethod::Guid) {
        std::string guid;
        if (settings.ReadGuid(number, guid) == 0)
            report.Error("empty-guid", kInstallIni, section, std::string("GUID"),
                         "no GUID for the GUID search: this application finds nothing");
    }
    CheckList(app, IDS_KEY_SEARCH_STRING);
    CheckList(app, IDS_KEY_EXCLUDE_STRING);
    CheckLanguageKey(kInstallIni, installIni, section, IDS_KEY_SEARCH_STRING);
    CheckLanguageKey(kInstallIni, installIni, section, IDS_KEY_EXCLUDE_STRING);
    CheckVersion(section, "SupportVersion");
    CheckCount(section, "SRCCount");
    CheckOnOff(kInstallIni, installIni, section, "UpdateInfo", "the driver database is not updated");
    CheckOnOff(kInstallIni, installIni, section, "Manual", "the manual is not copied");
    CheckShareFolder(app);
    CheckSources(app);
}

// Windows holds one file of a name whatever its case; a package folder that
// holds two spellings cannot be copied to Windows whole, and on Linux only
// one of them is read.
void FileCheck::CheckDuplicateFiles() {
    platform::FolderListing listing;
    if (!listing.Open(folder))
        return;
    std::vector<std::string> names;
    platform::FolderEntry entry;
    while (listing.Next(entry))
        names.push_back(entry.name);
    // Sorted so that the report does not depend on the order in which the file system lists names;
    // the first spelling also becomes the problem's file name.
    std::sort(names.begin(), names.end());
    for (const char* file : {kInstallIni, kExtendIni, kInstallList}) {
        std::vector<std::string> spellings;
        for (const std::string& name : names)
            if (SameIniName(name, file))
                spellings.push_back(name);
        if (spellings.size() < 2)
            continue;
        // FindFileAnyCase puts the spelling it finds into `read`, so cutting off the folder leaves
        // the name of the file that is used here.
        std::string read = folder + file;
        platform::FindFileAnyCase(read);
        report.Error("duplicate-file", spellings.front(), std::nullopt, std::nullopt,
                     "the package holds " + QuotedList(spellings) +
                         ", one file to Windows: only one of them can be copied there, and here the "
                         "installer reads " +
                         Quoted(read.substr(folder.size())));
    }
}

// `installIni` starts as the folder plus the usual spelling and is replaced by the path that
// Locate found, so that later checks read the same file as `settings`. Each false return has added
// an error first.
bool FileCheck::LoadInstallIni() {
    const bool found = settings.Locate("", folder, "Install", ".INI");
    if (found)
        installIni = settings.Path();
    const IniScan::State state = installScan.Load(installIni);
    // A file that can be scanned but that the settings reader did not locate counts as missing,
    // because the installer goes by that reader. One that was not located and cannot be read
    // either falls through to the "unreadable" error.
    if (state == IniScan::State::Missing || (!found && state == IniScan::State::Read)) {
        report.Error("missing-install-ini", kInstallIni, std::nullopt, std::nullopt,
                     "the package folder has no Install.INI; the installer would find nothing to install");
        return false;
    }
    if (state != IniScan::State::Read) {
        report.Error("unreadable", kInstallIni, std::nullopt, std::nullopt,
                     "Install.INI cannot be read (" + installScan.problem +
                         "): the installer stops before it installs anything");
        return false;
    }
    if (installScan.Empty()) {
        report.Error("empty-file", kInstallIni, std::nullopt, std::nullopt,
                     "Install.INI is empty: the installer would find nothing to install");
        return false;
    }
    return true;
}

// Uses a settings reader of its own, so the shared `settings` stays on Install.INI for the other
// checks.
void FileCheck::CheckExtendIni() {
    CPackageSettings extend;
    std::string path = folder + kExtendIni;
    const bool found = extend.Locate("", folder, "Extend", ".INI");
    if (found)
        path = extend.Path();
    IniScan scan;
    const IniScan::State state = scan.Load(path);
    if (state == IniScan::State::Missing || (!found && state == IniScan::State::Read))
        return;
    if (state != IniScan::State::Read) {
        report.Error("unreadable", kExtendIni, std::nullopt, std::nullopt,
                     "Extend.INI cannot be read (" + scan.problem +
                         "): the dialog shows the default link and explanation instead of the package's");
        return;
    }
    CheckEncoding(kExtendIni, scan);
    CheckSections(kExtendIni, path, scan,
                  {Known("SupportSite", SettingsSection::SupportSite),
                   Known("Explanation", SettingsSection::Explanation)});
    CheckLanguageKey(kExtendIni, path, "SupportSite", IDS_KEY_URL);
    CheckLanguageKey(kExtendIni, path, "SupportSite", IDS_KEY_TOOLTIP_TITLE);
    CheckLanguageKey(kExtendIni, path, "Explanation", IDS_KEY_EXPLANATION);
    const std::string support = RawValue(path, "SupportSite", "Support");
    // An empty Support is accepted. ON and OFF are compared without regard to case.
    if (!support.empty() && !platform::EqualsNoCase(support, "ON") && !platform::EqualsNoCase(support, "OFF"))
        report.Error("bad-value", kExtendIni, std::string("SupportSite"), std::string("Support"),
                     Quoted(support) + " is neither ON nor OFF: the link is shown");
    // Anything but OFF shows the link, so a bad value counts as on here: "yes" without either URL
    // gets both the error above and this warning.
    if (!support.empty() && !platform::EqualsNoCase(support, "OFF") &&
        RawValue(path, "SupportSite", "URL_en").empty() && RawValue(path, "SupportSite", "URL_ja").empty())
        report.Warning("no-support-url", kExtendIni, std::string("SupportSite"), std::string("Support"),
                       "the support link is on but neither URL_en nor URL_ja is given: it opens the "
                       "installer's default address, not the package's");
}

// The installer hands the list file to the rebuild tool without reading
// it; the tool cannot read what cannot be read here either.
void FileCheck::CheckInstallList() {
    std::string path = folder + kInstallList;
    // Puts the spelling found on disk into `path`, so a list named "installlist.txt" is scanned as
    // well.
    const bool found = platform::FindFileAnyCase(path);
    IniScan scan;
    const IniScan::State state = scan.Load(path);
    if (state == IniScan::State::Missing || (!found && state == IniScan::State::Read))
        return;
    if (state != IniScan::State::Read) {
        report.Error("unreadable", kInstallList, std::nullopt, std::nullopt,
                     "InstallList.txt cannot be read (" + scan.problem +
                         "): the rebuild tool is given a list it cannot read");
        return;
    }
    CheckEncoding(kInstallList, scan);
}

} // namespace packagecheck

using namespace packagecheck;

// The line numbers are added even after a failed Run, and the result of Run is passed on so that
// the caller knows whether checks that need Install.INI make sense.
bool CheckPackageFiles(const std::string& packageFolder, CheckReport& report) {
    FileCheck check(packageFolder, report);
    const bool read = check.Run();
    AddLineNumbers(packageFolder, report);
    return read;
}

// May run more than once on the same report: a problem that has its line keeps it, so a later call
// fills in only those added since.
void AddLineNumbers(const std::string& packageFolder, CheckReport& report) {
    for (const char* file : {kInstallIni, kExtendIni}) {
        std::string path = packageFolder + file;
        platform::FindFileAnyCase(path);
        // Scans the file afresh instead of using FileCheck's scan, which lets callers use this
        // without a FileCheck. A file that cannot be read leaves its problems without lines.
        IniScan scan;
        if (scan.Load(path) != IniScan::State::Read)
            continue;
        for (CheckProblem& problem : report.problems)
            if (!problem.line && problem.file == file && problem.section)
                problem.line = scan.LineOf(*problem.section, problem.key);
    }
}
