#include "installer/check/PackageCheck.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "installer/engine/FolderWalk.h"
#include "installer/package/PackageSettings.h"
#include "installer/package/VersionNumber.h"
#include "installer/resources/resource.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/Resources.h"
#include "platform/Text.h"

namespace {

const char kInstallIni[] = "Install.INI";
const char kExtendIni[] = "Extend.INI";

std::string AppSection(unsigned app) {
    return "Install@" + std::to_string(app);
}

std::string SourceSection(unsigned app, unsigned source) {
    return AppSection(app) + "SRC" + std::to_string(source);
}

// A value as the profile reader gives it, before any interpretation.
std::string RawValue(const std::string& path, const std::string& section, const std::string& key) {
    std::string text(CPackageSettings::kValueSize, '\0');
    text.resize(platform::ReadProfileString(section, key, "", &text[0], text.size(), path));
    return text;
}

// The other language's name of a key named by the string table:
// "SearchString_en" and "SearchString_ja" name each other.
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

// A range [old, last) (last 0: open) that holds no version.
bool IsEmptyRange(const SourceVersionRange& range) {
    return range.supportVerLast != 0 && range.supportVerLast <= range.supportVerOld;
}

class FileCheck {
public:
    FileCheck(const std::string& packageFolder, CheckReport& report)
        : folder(packageFolder), installIni(packageFolder + kInstallIni), report(report) {}

    bool Run();

private:
    void CheckApplication(unsigned app, SearchMethod method);
    void CheckList(unsigned app, unsigned keyId);
    void CheckListKey(unsigned app, const std::string& key);
    void CheckVersion(const std::string& section, const std::string& key);
    void CheckSources(unsigned app);
    void CheckLanguageKey(const char* file, const std::string& path, const std::string& section,
                          unsigned keyId);
    void CheckTree(const std::string& relativeFolder);
    void WalkTree(const std::string& folder, const std::string& inside, const std::string& treeName);
    bool FolderExists(const std::string& relativeFolder) const;

    std::string folder;
    std::string installIni;
    CheckReport& report;
    CPackageSettings settings;
    std::vector<std::string> checkedTrees;
};

bool FileCheck::Run() {
    if (!settings.Locate("", folder, "Install", ".INI")) {
        report.Error("missing-install-ini", kInstallIni, std::nullopt, std::nullopt,
                     "the package folder has no Install.INI; the installer would find nothing to install");
        return false;
    }

    const unsigned appCount = settings.ReadAppCount();
    if (appCount == 0)
        report.Error("no-applications", kInstallIni, std::string("Install"), std::string("AppCount"),
                     "AppCount is missing or 0: no application is searched");
    else if (appCount > CPackageSettings::kNumberCount)
        report.Warning("application-count-wraps", kInstallIni, std::string("Install"),
                       std::string("AppCount"),
                       "AppCount " + std::to_string(appCount) +
                           " is over 256: application numbers are 8-bit, so the 257th reads Install@0 again");

    const SearchMethod method = settings.ReadSearchMethod();
    if (method == SearchMethod::None)
        report.Error("unknown-search-method", kInstallIni, std::string("Install"),
                     std::string("SearchMethod"),
                     "\"" + RawValue(installIni, "Install", "SearchMethod") +
                         "\" is neither DisplayName nor GUID: no search runs at all");

    CheckLanguageKey(kInstallIni, installIni, "Install", IDS_KEY_MAKER);
    CheckLanguageKey(kInstallIni, installIni, "Install", IDS_KEY_PROTOCOL);

    for (unsigned app = 0; app < std::min(appCount, CPackageSettings::kNumberCount); ++app)
        CheckApplication(app, method);

    const std::string extendIni = folder + kExtendIni;
    CPackageSettings extend;
    if (extend.Locate("", folder, "Extend", ".INI")) {
        CheckLanguageKey(kExtendIni, extendIni, "SupportSite", IDS_KEY_URL);
        CheckLanguageKey(kExtendIni, extendIni, "SupportSite", IDS_KEY_TOOLTIP_TITLE);
        CheckLanguageKey(kExtendIni, extendIni, "Explanation", IDS_KEY_EXPLANATION);
    }

    const std::string tavorin = std::string("SRC") + platform::Separator() + "Tavorin";
    if (!FolderExists(tavorin))
        report.Warning("missing-package-tree", "SRC/Tavorin", std::nullopt, std::nullopt,
                       "the package has no SRC/Tavorin: a /p install would copy nothing and fail");
    else
        CheckTree(tavorin);
    return true;
}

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
    CheckSources(app);
}

// Both languages' lists: the package serves both, whichever one this
// check runs in.
void FileCheck::CheckList(unsigned app, unsigned keyId) {
    const std::string key = platform::LoadText(keyId);
    if (key.empty())
        return;
    CheckListKey(app, key);
    const std::string other = OtherLanguageKey(key);
    if (!other.empty())
        CheckListKey(app, other);
}

void FileCheck::CheckListKey(unsigned app, const std::string& key) {
    const std::string section = AppSection(app);
    const std::vector<std::string> tokens = platform::SplitTokens(RawValue(installIni, section, key), ",");
    if (tokens.size() > CPackageSettings::kMaxListTokens) {
        const std::string ignored = QuotedList(
            std::vector<std::string>(tokens.begin() + CPackageSettings::kMaxListTokens, tokens.end()));
        report.Warning("too-many-search-tokens", kInstallIni, section, key,
                       std::to_string(tokens.size()) + " tokens; only the first 16 count, " + ignored +
                           " ignored");
    }
    for (std::size_t i = 0; i < tokens.size() && i < CPackageSettings::kMaxListTokens; ++i) {
        const std::string& token = tokens[i];
        const auto blank = [](char c) { return c == ' ' || c == '\t'; };
        if (blank(token.front()) || blank(token.back()))
            report.Warning("untrimmed-token", kInstallIni, section, key,
                           "token \"" + token +
                               "\" has a leading or trailing blank, which must occur in the "
                               "display name as well");
    }
}

void FileCheck::CheckVersion(const std::string& section, const std::string& key) {
    const std::string text = RawValue(installIni, section, key);
    if (text.empty())
        return;
    std::string digits;
    for (const std::string& part : platform::SplitTokens(text, "."))
        digits += part;
    std::string reason;
    if (text.size() >= CPackageSettings::kVersionSize)
        reason = "is longer than 15 characters and is cut to \"" + text.substr(0, 15) + "\"";
    else if (digits.empty() ||
             !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        reason = "holds more than digits and dots";
    else if (digits.size() > 10 || std::stoull(digits) > 2147483647ull)
        reason = "is too large and reads as 2147483647";
    if (!reason.empty())
        report.Warning("bad-version", kInstallIni, section, key,
                       "\"" + text + "\" " + reason + "; it reads as " +
                           std::to_string(VersionNumber(text.substr(0, 15))));
}

void FileCheck::CheckSources(unsigned app) {
    const std::uint8_t number = static_cast<std::uint8_t>(app);
    const unsigned count = std::min(settings.ReadSourceCount(number), CPackageSettings::kNumberCount);
    std::vector<SourceVersionRange> ranges;
    for (unsigned m = 0; m < count; ++m) {
        const std::uint8_t source = static_cast<std::uint8_t>(m);
        const std::string section = SourceSection(app, m);
        CheckVersion(section, "SupportVerOld");
        CheckVersion(section, "SupportVerLast");
        const SourceVersionRange range = settings.ReadSourceVersionRange(number, source);
        const bool empty = IsEmptyRange(range);
        if (empty)
            report.Warning("empty-source-range", kInstallIni, section, std::string("SupportVerLast"),
                           "SupportVerLast (" + std::to_string(range.supportVerLast) +
                               ") is not above SupportVerOld (" + std::to_string(range.supportVerOld) +
                               "): this source section never matches");
        for (unsigned earlier = 0; !empty && earlier < ranges.size(); ++earlier) {
            const SourceVersionRange& other = ranges[earlier];
            if (IsEmptyRange(other))
                continue;
            // [old, last) with last 0 open: two ranges meet when each begins below the other's end.
            const bool beginsBelowOther =
                other.supportVerLast == 0 || range.supportVerOld < other.supportVerLast;
            const bool otherBeginsBelow =
                range.supportVerLast == 0 || other.supportVerOld < range.supportVerLast;
            if (beginsBelowOther && otherBeginsBelow) {
                report.Warning("overlapping-source-ranges", kInstallIni, section, std::nullopt,
                               "its version range overlaps that of " + SourceSection(app, earlier) +
                                   ", which comes first and wins");
                break;
            }
        }
        ranges.push_back(range);

        std::string name;
        settings.ReadSourceFolder(number, source, name);
        if (!FolderExists(name))
            report.Error("missing-source-folder", kInstallIni, section, std::string("SRC"),
                         "the folder \"" + name + "\" is not in the package");
        else
            CheckTree(name);
    }
}

void FileCheck::CheckLanguageKey(const char* file, const std::string& path, const std::string& section,
                                 unsigned keyId) {
    const std::string key = platform::LoadText(keyId);
    const std::string other = OtherLanguageKey(key);
    if (key.empty() || other.empty())
        return;
    // An empty value counts as missing: the reader falls back to the default either way.
    const bool hasKey = !RawValue(path, section, key).empty();
    const bool hasOther = !RawValue(path, section, other).empty();
    if (hasKey != hasOther) {
        const std::string& missing = hasKey ? other : key;
        const std::string& present = hasKey ? key : other;
        report.Warning("missing-language-key", file, section, missing,
                       present + " is given but " + missing +
                           " is not: the other language's installer reads " + "the default");
    }
}

bool FileCheck::FolderExists(const std::string& relativeFolder) const {
    if (relativeFolder.empty())
        return false;
    std::string path = folder + relativeFolder;
    platform::AddTrailingSeparator(path);
    platform::FolderListing listing;
    return listing.Open(path);
}

void FileCheck::CheckTree(const std::string& relativeFolder) {
    if (std::find(checkedTrees.begin(), checkedTrees.end(), relativeFolder) != checkedTrees.end())
        return;
    checkedTrees.push_back(relativeFolder);
    WalkTree(folder + relativeFolder, std::string(), relativeFolder);
}

// Every file's path below the tree, as it lands below an install folder of
// kAssumedInstallFolderLength characters. The walk's destination is that
// path without the install folder: "" for the tree itself, so that every
// name comes after a separator, the first one the install folder's own.
void FileCheck::WalkTree(const std::string& tree, const std::string& inside, const std::string& treeName) {
    ForEachEntry(
        tree, inside,
        [&](const platform::FolderEntry& entry, const std::string& path, const std::string& installedPath) {
            if (entry.isFolder) {
                WalkTree(path, installedPath, treeName);
                return true;
            }
            const std::size_t installed = kAssumedInstallFolderLength + installedPath.size();
            if (installed > platform::kMaxPath) {
                std::string shown = treeName + installedPath;
                std::replace(shown.begin(), shown.end(), '\\', '/');
                report.Warning("long-path", shown, std::nullopt, std::nullopt,
                               "installed below a folder of 100 characters its path would be " +
                                   std::to_string(installed) + " characters, over the limit of 260");
            }
            return true;
        });
}

} // namespace

bool CheckPackageFiles(const std::string& packageFolder, CheckReport& report) {
    FileCheck check(packageFolder, report);
    return check.Run();
}
