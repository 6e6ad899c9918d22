#include "PackageCheck.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "IniScan.h"
#include "installer/engine/FolderWalk.h"
#include "installer/engine/PackageTree.h"
#include "installer/engine/TargetRules.h"
#include "installer/package/PackageSettings.h"
#include "installer/package/VersionNumber.h"
#include "installer/resources/resource.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/Resources.h"
#include "platform/Text.h"

namespace {

const char kInstallIni[] = "Install.INI";
const char kExtendIni[] = "Extend.INI";
const char kInstallList[] = "InstallList.txt";

// Longer than any value a package needs: what the reader would give
// without its buffer limit.
constexpr std::size_t kWholeValue = 1 << 16;

// The keys each section of the two settings files may hold, with the buffer
// the installer reads each into (0: a number).
struct KnownKey {
    const char* name;
    std::size_t size;
};
const KnownKey kInstallKeys[] = {
    {"Version", CPackageSettings::kValueSize},      {"AppCount", 0},
    {"SearchMethod", CPackageSettings::kValueSize}, {"Maker_en", CPackageSettings::kValueSize},
    {"Maker_ja", CPackageSettings::kValueSize},     {"Protocol_en", CPackageSettings::kValueSize},
    {"Protocol_ja", CPackageSettings::kValueSize}};
const KnownKey kAppKeys[] = {{"GUID", CPackageSettings::kGuidSize},
                             {"SearchString_en", CPackageSettings::kValueSize},
                             {"SearchString_ja", CPackageSettings::kValueSize},
                             {"ExcludeString_en", CPackageSettings::kValueSize},
                             {"ExcludeString_ja", CPackageSettings::kValueSize},
                             {"SupportVersion", CPackageSettings::kVersionSize},
                             {"SRCCount", 0},
                             {"UpdateInfo", CPackageSettings::kValueSize},
                             {"Manual", CPackageSettings::kValueSize},
                             {"ShareFolder", CPackageSettings::kShareSize},
                             {"Tavorin", CPackageSettings::kShareSize}};
const KnownKey kSourceKeys[] = {{"SupportVerOld", CPackageSettings::kVersionSize},
                                {"SupportVerLast", CPackageSettings::kVersionSize},
                                {"SRC", CPackageSettings::kValueSize}};
const KnownKey kSupportSiteKeys[] = {{"Support", CPackageSettings::kValueSize},
                                     {"URL_en", CPackageSettings::kValueSize},
                                     {"URL_ja", CPackageSettings::kValueSize},
                                     {"ToolTipTitle_en", CPackageSettings::kValueSize},
                                     {"ToolTipTitle_ja", CPackageSettings::kValueSize}};
const KnownKey kExplanationKeys[] = {{"Explanation_en", CPackageSettings::kValueSize},
                                     {"Explanation_ja", CPackageSettings::kValueSize}};

struct KnownSection {
    std::string name;
    const KnownKey* keys;
    std::size_t keyCount;
};

template <std::size_t N> KnownSection Known(std::string name, const KnownKey (&keys)[N]) {
    return {std::move(name), keys, N};
}

// The edit distance of two names without regard to ASCII case.
std::size_t Distance(const std::string& a, const std::string& b) {
    auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] =
                std::min({row[j] + 1, row[j - 1] + 1, diagonal + (fold(a[i - 1]) == fold(b[j - 1]) ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The known name nearest to `name`, when it is near enough to be a slip.
std::string Nearest(const std::string& name, const std::vector<std::string>& known) {
    std::string best;
    std::size_t bestDistance = std::max<std::size_t>(2, name.size() / 3) + 1;
    for (const std::string& candidate : known) {
        const std::size_t d = Distance(name, candidate);
        if (d < bestDistance) {
            bestDistance = d;
            best = candidate;
        }
    }
    return best;
}

// A count as the reader takes it: decimal digits only, else what the
// reader makes of it is not what the author wrote.
bool IsPlainNumber(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string StripQuotes(const std::string& text) {
    if (text.size() >= 2 && (text[0] == '"' || text[0] == '\'') && text.back() == text[0])
        return text.substr(1, text.size() - 2);
    return text;
}

// `relative` (either separator) stays inside the folder it is relative to:
// not absolute, no drive, and no ".." that climbs above its start.
bool StaysInside(const std::string& relative) {
    if (relative.empty())
        return true;
    if (relative[0] == '\\' || relative[0] == '/' || (relative.size() >= 2 && relative[1] == ':'))
        return false;
    int depth = 0;
    for (const std::string& part : platform::SplitTokens(relative, "\\/")) {
        if (part == "..") {
            if (--depth < 0)
                return false;
        } else if (part != ".") {
            ++depth;
        }
    }
    return true;
}

// A path inside the package as reports name it, with "/".
std::string ShownPath(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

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
    void CheckDuplicateFiles();
    bool LoadInstallIni();
    void CheckEncoding(const char* file, const IniScan& scan);
    void CheckSections(const char* file, const std::string& path, const IniScan& scan,
                       const std::vector<KnownSection>& known);
    void CheckValue(const char* file, const std::string& path, const std::string& section,
                    const KnownKey& key);
    void CheckCount(const std::string& section, const std::string& key);
    void CheckOnOff(const char* file, const std::string& path, const std::string& section,
                    const std::string& key, const std::string& reads);
    void CheckExtendIni();
    void CheckInstallList();
    void CheckShareFolder(unsigned app);
    void CheckApplication(unsigned app, SearchMethod method);
    void CheckList(unsigned app, unsigned keyId);
    void CheckListKey(unsigned app, const std::string& key);
    void CheckVersion(const std::string& section, const std::string& key);
    void CheckSources(unsigned app);
    void CheckCoverage(unsigned app, const std::vector<SourceVersionRange>& ranges);
    void CheckLanguageKey(const char* file, const std::string& path, const std::string& section,
                          unsigned keyId);
    void CheckTree(const std::string& relativeFolder);
    void CheckPackageEntries();
    bool FolderExists(const std::string& relativeFolder) const;

    std::string folder;
    std::string installIni;
    CheckReport& report;
    CPackageSettings settings;
    IniScan installScan;
    std::vector<std::string> checkedTrees;
};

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

    const SearchMethod method = settings.ReadSearchMethod();
    if (method == SearchMethod::None)
        report.Error("unknown-search-method", kInstallIni, std::string("Install"),
                     std::string("SearchMethod"),
                     "\"" + RawValue(installIni, "Install", "SearchMethod") +
                         "\" is neither DisplayName nor GUID: no search runs at all");

    CheckLanguageKey(kInstallIni, installIni, "Install", IDS_KEY_MAKER);
    CheckLanguageKey(kInstallIni, installIni, "Install", IDS_KEY_PROTOCOL);

    std::vector<KnownSection> known = {Known("Install", kInstallKeys)};
    for (unsigned app = 0; app < std::min(appCount, CPackageSettings::kNumberCount); ++app) {
        known.push_back(Known(AppSection(app), kAppKeys));
        const unsigned sources = std::min(settings.ReadSourceCount(static_cast<std::uint8_t>(app)),
                                          CPackageSettings::kNumberCount);
        for (unsigned m = 0; m < sources; ++m)
            known.push_back(Known(SourceSection(app, m), kSourceKeys));
    }
    CheckSections(kInstallIni, installIni, installScan, known);

    for (unsigned app = 0; app < std::min(appCount, CPackageSettings::kNumberCount); ++app)
        CheckApplication(app, method);

    CheckExtendIni();
    CheckInstallList();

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
    CheckCount(section, "SRCCount");
    CheckOnOff(kInstallIni, installIni, section, "UpdateInfo", "the driver database is not updated");
    CheckOnOff(kInstallIni, installIni, section, "Manual", "the manual is not copied");
    CheckShareFolder(app);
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
        if (!installScan.FindSection(section)) {
            report.Error("missing-source-section", kInstallIni, AppSection(app), std::string("SRCCount"),
                         "SRCCount is " + std::to_string(count) + " but there is no section [" + section +
                             "]: that source serves every version from the folder \"SRC\"");
            ranges.push_back(settings.ReadSourceVersionRange(number, source));
            continue;
        }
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
        const std::string problem = SourceFolderProblem(name);
        if (!problem.empty()) {
            const char* code = !StaysInside(name) ? "outside-package"
                               : name.empty()     ? "missing-source-folder"
                                                  : "not-a-package-tree";
            const bool defaulted = RawValue(installIni, section, "SRC").empty() && !name.empty();
            report.Error(code, kInstallIni, section, std::string("SRC"),
                         (defaulted ? "the section has no SRC key, which reads as \"SRC\": " : "") + problem +
                             ": the installer fails the install of these versions with nothing copied");
            continue;
        }
        std::string native = name;
        platform::ToNativeSeparators(native);
        const std::string path = folder + native;
        // Links and other entries that are no package file are reported by
        // the walk of SRC (CheckPackageEntries).
        platform::EntryKind kind = platform::EntryKind::File;
        const bool there = platform::InspectPath(path, kind);
        if (there && kind == platform::EntryKind::Link)
            continue;
        if (there && kind != platform::EntryKind::Folder)
            report.Error("unreadable", kInstallIni, section, std::string("SRC"),
                         Quoted(name) + " is not a folder: the installer has nothing to copy from it");
        else if (there && !FolderExists(name))
            report.Error("unreadable", kInstallIni, section, std::string("SRC"),
                         "the folder " + Quoted(name) +
                             " cannot be listed: the installer would fail its copy");
        else if (!there)
            report.Error("missing-source-folder", kInstallIni, section, std::string("SRC"),
                         "the folder \"" + name + "\" is not in the package");
        else
            CheckTree(name);
    }
    CheckCoverage(app, ranges);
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
    std::sort(names.begin(), names.end());
    for (const char* file : {kInstallIni, kExtendIni, kInstallList}) {
        std::vector<std::string> spellings;
        for (const std::string& name : names)
            if (SameIniName(name, file))
                spellings.push_back(name);
        if (spellings.size() < 2)
            continue;
        std::string read = folder + file;
        platform::FindFileAnyCase(read);
        report.Error("duplicate-file", spellings.front(), std::nullopt, std::nullopt,
                     "the package holds " + QuotedList(spellings) +
                         ", one file to Windows: only one of them can be copied there, and here the "
                         "installer reads " +
                         Quoted(read.substr(folder.size())));
    }
}

bool FileCheck::LoadInstallIni() {
    const bool found = settings.Locate("", folder, "Install", ".INI");
    if (found)
        installIni = settings.Path();
    const IniScan::State state = installScan.Load(installIni);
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

void FileCheck::CheckEncoding(const char* file, const IniScan& scan) {
    if (scan.Encoding() == IniEncoding::Utf8) {
        report.Problem(
            false, "encoding", file, std::nullopt, std::nullopt,
            "the file is UTF-8 without a byte-order mark, first beyond ASCII on this line: Windows "
            "reads it in the ANSI code page (Shift-JIS on Japanese Windows), so these texts come "
            "out garbled there; write it in the language's code page or with a byte-order mark",
            scan.FirstBadLine());
        return;
    }
    if (scan.Encoding() != IniEncoding::Invalid)
        return;
    report.Problem(false, "encoding", file, std::nullopt, std::nullopt,
                   "the file is neither UTF-8 nor Shift-JIS (code page 932), first on this line: the "
                   "installer reads the bad bytes as '?', and names and tokens with them match nothing",
                   scan.FirstBadLine());
}

// Sections and keys that the installer never reads: a slip of the pen
// leaves a setting at its default without a word.
void FileCheck::CheckSections(const char* file, const std::string& path, const IniScan& scan,
                              const std::vector<KnownSection>& known) {
    std::vector<std::string> sectionNames;
    for (const KnownSection& k : known)
        sectionNames.push_back(k.name);
    std::set<std::string> seen;
    for (const IniSectionLines& section : scan.Sections()) {
        if (section.line == 0) {
            for (const IniKeyLine& key : section.keys)
                if (key.value && key.name.rfind(';', 0) != 0)
                    report.Problem(false, "unknown-key", file, std::nullopt, key.name,
                                   "the key " + Quoted(key.name) +
                                       " comes before any section and is never read",
                                   key.line);
            continue;
        }
        std::string folded = section.name;
        for (char& c : folded)
            c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
        if (!seen.insert(folded).second) {
            report.Problem(false, "duplicate-key", file, section.name, std::nullopt,
                           "a second section [" + section.name +
                               "]: the installer reads only the first one of a name, none of this one's keys",
                           section.line);
            continue;
        }
        const auto match = std::find_if(known.begin(), known.end(), [&](const KnownSection& k) {
            return SameIniName(k.name, section.name);
        });
        if (match == known.end() && section.name.size() > 8 &&
            SameIniName(section.name.substr(0, 8), "Install@")) {
            report.Problem(
                false, "unknown-key", file, section.name, std::nullopt,
                "the section [" + section.name +
                    "] is never read: AppCount or SRCCount does not reach it, or its number is not "
                    "written as the installer writes it",
                section.line);
            continue;
        }
        if (match == known.end()) {
            const std::string nearest = Nearest(section.name, sectionNames);
            report.Problem(false, "unknown-key", file, section.name, std::nullopt,
                           "the section [" + section.name + "] is never read" +
                               (nearest.empty() ? std::string() : "; did you mean [" + nearest + "]?"),
                           section.line);
            continue;
        }
        std::vector<std::string> keyNames;
        for (std::size_t i = 0; i < match->keyCount; ++i)
            keyNames.push_back(match->keys[i].name);
        std::set<std::string> keysSeen;
        for (const IniKeyLine& key : section.keys) {
            // A line without '=' (a comment in the author's eyes) and a key
            // that starts with ';' are read by nobody and mean nothing.
            if (!key.value || key.name.rfind(';', 0) == 0)
                continue;
            std::string foldedKey = key.name;
            for (char& c : foldedKey)
                c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
            if (!keysSeen.insert(foldedKey).second) {
                report.Problem(false, "duplicate-key", file, section.name, key.name,
                               "a second " + key.name + ": the installer reads only the first one", key.line);
                continue;
            }
            const auto known = std::find_if(keyNames.begin(), keyNames.end(),
                                            [&](const std::string& k) { return SameIniName(k, key.name); });
            if (known == keyNames.end()) {
                const std::string nearest = Nearest(key.name, keyNames);
                report.Problem(false, "unknown-key", file, section.name, key.name,
                               "the key " + Quoted(key.name) + " is never read" +
                                   (nearest.empty() ? std::string() : "; did you mean " + nearest + "?"),
                               key.line);
                continue;
            }
            CheckValue(file, path, section.name, match->keys[known - keyNames.begin()]);
        }
    }
}

// A value longer than its buffer is cut without a word; in a list the cut
// drops a token or leaves half of one.
void FileCheck::CheckValue(const char* file, const std::string& path, const std::string& section,
                           const KnownKey& key) {
    if (key.size == 0 || key.size == CPackageSettings::kVersionSize) // numbers; versions: bad-version
        return;
    std::string whole(kWholeValue, '\0');
    whole.resize(platform::ReadProfileString(section, key.name, "", &whole[0], whole.size(), path));
    if (whole.size() < key.size)
        return;
    const std::string kept = whole.substr(0, key.size - 1);
    report.Error("value-too-long", file, section, std::string(key.name),
                 "the value is " + std::to_string(whole.size()) +
                     " characters; the installer reads only the first " + std::to_string(key.size - 1) +
                     ", up to " + Quoted(kept.size() > 20 ? "..." + kept.substr(kept.size() - 20) : kept) +
                     ", and drops the rest");
}

void FileCheck::CheckCount(const std::string& section, const std::string& key) {
    const IniSectionLines* found = installScan.FindSection(section);
    if (!found)
        return;
    for (const IniKeyLine& k : found->keys) {
        if (!SameIniName(k.name, key))
            continue;
        const std::string text = StripQuotes(k.value.value_or(std::string()));
        if (!text.empty() && !IsPlainNumber(text))
            report.Error("bad-count", kInstallIni, section, key,
                         key + " " + Quoted(text) + " is not a plain number: the installer reads it as " +
                             std::to_string(platform::ReadProfileInt(section, key, 0, installIni)));
        return;
    }
}

void FileCheck::CheckOnOff(const char* file, const std::string& path, const std::string& section,
                           const std::string& key, const std::string& reads) {
    const std::string text = RawValue(path, section, key);
    if (text.empty() || platform::EqualsNoCase(text, "ON") || platform::EqualsNoCase(text, "OFF"))
        return;
    report.Error("bad-value", file, section, key,
                 Quoted(text) + " is neither ON nor OFF: it reads as off, so " + reads);
}

void FileCheck::CheckShareFolder(unsigned app) {
    const std::string section = AppSection(app);
    const std::string which = RawValue(installIni, section, "ShareFolder");
    if (!which.empty() && which != "CSIDL_COMMON_DOCUMENTS" && which != "CSIDL_COMMON_APPDATA")
        report.Error("bad-value", kInstallIni, section, std::string("ShareFolder"),
                     Quoted(which) +
                         " is neither CSIDL_COMMON_DOCUMENTS nor CSIDL_COMMON_APPDATA (in capitals): the "
                         "simulator files go to the common documents folder");
    const std::string subfolder = RawValue(installIni, section, "Tavorin");
    if (!StaysInside(subfolder))
        report.Error("outside-package", kInstallIni, section, std::string("Tavorin"),
                     "the folder " + Quoted(subfolder) +
                         " is outside the shared folder: the simulator files would be written elsewhere");
}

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
                  {Known("SupportSite", kSupportSiteKeys), Known("Explanation", kExplanationKeys)});
    CheckLanguageKey(kExtendIni, path, "SupportSite", IDS_KEY_URL);
    CheckLanguageKey(kExtendIni, path, "SupportSite", IDS_KEY_TOOLTIP_TITLE);
    CheckLanguageKey(kExtendIni, path, "Explanation", IDS_KEY_EXPLANATION);
    const std::string support = RawValue(path, "SupportSite", "Support");
    if (!support.empty() && !platform::EqualsNoCase(support, "ON") && !platform::EqualsNoCase(support, "OFF"))
        report.Error("bad-value", kExtendIni, std::string("SupportSite"), std::string("Support"),
                     Quoted(support) + " is neither ON nor OFF: the link is shown");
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

// The supported versions, SupportVersion and above, that no source range
// [SupportVerOld, SupportVerLast) holds: an installed copy of such a version
// is offered with no source folder, and the installer fails its install.
void FileCheck::CheckCoverage(unsigned app, const std::vector<SourceVersionRange>& ranges) {
    constexpr std::uint64_t kEnd = std::uint64_t(1) << 32; // past every version number
    std::vector<std::pair<std::uint64_t, std::uint64_t>> covered;
    for (const SourceVersionRange& r : ranges)
        if (!IsEmptyRange(r))
            covered.push_back({r.supportVerOld, r.supportVerLast == 0 ? kEnd : r.supportVerLast});
    std::sort(covered.begin(), covered.end());
    const std::uint64_t supported = settings.ReadSupportVersion(static_cast<std::uint8_t>(app));
    std::vector<std::pair<std::uint64_t, std::uint64_t>> gaps;
    std::uint64_t from = supported;
    for (const auto& range : covered) {
        if (range.first > from)
            gaps.push_back({from, range.first});
        from = std::max(from, range.second);
    }
    if (from < kEnd)
        gaps.push_back({from, kEnd});
    if (gaps.empty())
        return;
    std::string list;
    for (const auto& gap : gaps) {
        if (!list.empty())
            list += ", ";
        list += gap.second == kEnd ? std::to_string(gap.first) + " and above"
                                   : std::to_string(gap.first) + " to " + std::to_string(gap.second - 1);
    }
    report.Error("uncovered-version", kInstallIni, AppSection(app), std::string("SRCCount"),
                 "installed versions numbered " + list + " are supported (SupportVersion reads as " +
                     std::to_string(supported) +
                     ") but no source section's range holds them: the installer would offer such a copy "
                     "with no source folder and fail its install");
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
    std::string native = relativeFolder;
    platform::ToNativeSeparators(native);
    // Every file's path as it lands below an install folder of
    // kAssumedInstallFolderLength characters (and its separator).
    for (const std::string& file : WalkPackageTree(folder + native).files) {
        const std::size_t installed = kAssumedInstallFolderLength + 1 + file.size();
        if (installed > platform::kMaxPath)
            report.Warning("long-path", ShownPath(native + platform::Separator() + file), std::nullopt,
                           std::nullopt,
                           "installed below a folder of 100 characters its path would be " +
                               std::to_string(installed) + " characters, over the limit of 260");
    }
}

// The package's SRC folder, walked once: whatever is no regular file or
// folder is an error of the package wherever it goes. (A settings file that
// is a link is not read: IniScan reports it.)
void FileCheck::CheckPackageEntries() {
    const std::string src = folder + "SRC";
    platform::EntryKind kind = platform::EntryKind::File;
    if (!platform::InspectPath(src, kind))
        return;
    if (kind == platform::EntryKind::Link) {
        report.Error("not-a-package-file", "SRC", std::nullopt, std::nullopt,
                     "a symbolic link or junction: a package holds regular files and folders only, so "
                     "the installer refuses every tree below it");
        return;
    }
    for (const PackageProblem& problem : WalkPackageTree(src).problems)
        report.Error(problem.what == "a folder that cannot be listed" ? "unreadable" : "not-a-package-file",
                     ShownPath(std::string("SRC") + platform::Separator() + problem.path), std::nullopt,
                     std::nullopt,
                     problem.what + ": a package holds regular files and folders only, so the installer "
                                    "refuses every tree that holds it, with nothing copied");
}

} // namespace

bool CheckPackageFiles(const std::string& packageFolder, CheckReport& report) {
    FileCheck check(packageFolder, report);
    const bool read = check.Run();
    AddLineNumbers(packageFolder, report);
    return read;
}

void AddLineNumbers(const std::string& packageFolder, CheckReport& report) {
    for (const char* file : {kInstallIni, kExtendIni}) {
        std::string path = packageFolder + file;
        platform::FindFileAnyCase(path);
        IniScan scan;
        if (scan.Load(path) != IniScan::State::Read)
            continue;
        for (CheckProblem& problem : report.problems)
            if (!problem.line && problem.file == file && problem.section)
                problem.line = scan.LineOf(*problem.section, problem.key);
    }
}
