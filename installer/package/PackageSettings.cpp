#include "installer/package/PackageSettings.h"

#include <iterator>

#include "installer/package/SettingsFiles.h"
#include "installer/package/VersionNumber.h"
#include "installer/resources/resource.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/ProfileText.h"
#include "platform/Resources.h"
#include "platform/Text.h"

namespace {

const char kInstallSection[] = "Install";
const char kSupportSiteSection[] = "SupportSite";
const char kExplanationSection[] = "Explanation";
const char kCommonDocuments[] = "CSIDL_COMMON_DOCUMENTS";

std::string AppSection(std::uint8_t app) {
    return "Install@" + std::to_string(app);
}

std::string SourceSection(std::uint8_t app, std::uint8_t source) {
    return AppSection(app) + "SRC" + std::to_string(source);
}

} // namespace

CPackageSettings::CPackageSettings() : value() {
    Reset();
}

void CPackageSettings::Reset() {
    path.clear();
    failure.clear();
    file.reset();
    nameLists.clear();
}

const platform::ProfileParse* CPackageSettings::Parse() const {
    return file ? file->parse.get() : nullptr;
}

bool CPackageSettings::Locate(const std::string& drive, const std::string& dir, const std::string& name,
                              const std::string& ext) {
    nameLists.clear();
    failure.clear();
    file.reset();
    if (!platform::MakePath(path, drive, dir, name, ext))
        return false;
    // A package copied from Windows may spell its files in any case.
    if (!platform::FindFileAnyCase(path))
        return false;
    // The run's copy when it holds one; else the file is read now, once.
    file = RunSettingsFile(path);
    if (file)
        return true;
    file = ReadSettingsFileOnce(path, failure);
    if (!file)
        return false;
    AddRunSettingsFile(file);
    return true;
}

std::size_t CPackageSettings::ReadInto(const std::string& section, const std::string& key,
                                       const std::string& def, std::string& text, std::size_t size) {
    text.clear();
    if (size == 0)
        return 0;
    if (key.empty()) {
        // A key name that could not be loaded from the string table.
        text = def.substr(0, size - 1);
        return text.size();
    }
    // Read straight into the text, whose buffer has room for the terminator.
    text.resize(size - 1);
    std::size_t copied = platform::ReadProfileString(Parse(), section, key, def, &text[0], size);
    text.resize(copied);
    return copied;
}

std::size_t CPackageSettings::ReadValue(const std::string& section, const std::string& key,
                                        const std::string& def) {
    if (key.empty()) {
        // A key name that could not be loaded from the string table.
        std::size_t copied = def.copy(value, sizeof value - 1);
        value[copied] = '\0';
        return copied;
    }
    return platform::ReadProfileString(Parse(), section, key, def, value, sizeof value);
}

std::size_t CPackageSettings::ReadVersion(std::string& text, std::size_t size) {
    return ReadInto(kInstallSection, "Version", "", text, size);
}

unsigned CPackageSettings::ReadAppCount() {
    return platform::ReadProfileInt(Parse(), kInstallSection, "AppCount", 0);
}

SearchMethod CPackageSettings::ReadSearchMethod() {
    ReadValue(kInstallSection, "SearchMethod", "DisplayName");
    if (platform::EqualsNoCase(value, "DisplayName"))
        return SearchMethod::DisplayName;
    if (platform::EqualsNoCase(value, "GUID"))
        return SearchMethod::Guid;
    return SearchMethod::None;
}

std::size_t CPackageSettings::ReadMaker(std::string& text, std::size_t size) {
    return ReadInto(kInstallSection, platform::LoadText(IDS_KEY_MAKER), "", text, size);
}

std::size_t CPackageSettings::ReadProtocol(std::string& text, std::size_t size) {
    return ReadInto(kInstallSection, platform::LoadText(IDS_KEY_PROTOCOL), "", text, size);
}

std::size_t CPackageSettings::ReadGuid(std::uint8_t app, std::string& text, std::size_t size) {
    return ReadInto(AppSection(app), "GUID", "", text, size);
}

std::size_t CPackageSettings::ReadList(std::uint8_t app, unsigned keyId, std::vector<std::string>& list) {
    if (ReadValue(AppSection(app), platform::LoadText(keyId), "") == 0)
        return 0;
    std::vector<std::string> tokens = platform::SplitTokens(value, ",", kMaxListTokens);
    if (list.empty()) {
        // The usual caller brings an empty list: it takes the tokens whole.
        list = std::move(tokens);
    } else {
        list.insert(list.end(), std::make_move_iterator(tokens.begin()),
                    std::make_move_iterator(tokens.end()));
    }
    return list.size();
}

std::size_t CPackageSettings::ReadSearchStrings(std::uint8_t app, std::vector<std::string>& list) {
    return ReadList(app, IDS_KEY_SEARCH_STRING, list);
}

std::size_t CPackageSettings::ReadExcludeStrings(std::uint8_t app, std::vector<std::string>& list) {
    return ReadList(app, IDS_KEY_EXCLUDE_STRING, list);
}

const CPackageSettings::NameLists& CPackageSettings::ReadNameLists(std::uint8_t app) {
    if (nameLists.empty())
        nameLists.resize(kNumberCount);
    CachedNameLists& cached = nameLists[app];
    // The held bytes do not change; the language names the keys.
    const int language = static_cast<int>(platform::UiLanguage());
    if (cached.split && language == cached.language)
        return cached.lists;
    cached.lists.search.clear();
    cached.lists.exclude.clear();
    ReadSearchStrings(app, cached.lists.search);
    ReadExcludeStrings(app, cached.lists.exclude);
    cached.split = true;
    cached.language = language;
    return cached.lists;
}

std::uint32_t CPackageSettings::ReadSupportVersion(std::uint8_t app) {
    std::string text;
    if (ReadInto(AppSection(app), "SupportVersion", "", text, kVersionSize) == 0)
        return 0;
    return VersionNumber(text);
}

unsigned CPackageSettings::ReadSourceCount(std::uint8_t app) {
    return platform::ReadProfileInt(Parse(), AppSection(app), "SRCCount", 0);
}

bool CPackageSettings::ReadOnFlag(std::uint8_t app, const char* key) {
    return ReadValue(AppSection(app), key, "") != 0 && platform::EqualsNoCase(value, "ON");
}

bool CPackageSettings::ReadUpdateInfo(std::uint8_t app) {
    return ReadOnFlag(app, "UpdateInfo");
}

bool CPackageSettings::ReadManual(std::uint8_t app) {
    return ReadOnFlag(app, "Manual");
}

std::size_t CPackageSettings::ReadShareFolder(std::uint8_t app, std::string& text, std::size_t size) {
    return ReadInto(AppSection(app), "ShareFolder", kCommonDocuments, text, size);
}

std::size_t CPackageSettings::ReadShareSubfolder(std::uint8_t app, std::string& text, std::size_t size) {
    const std::size_t copied = ReadInto(AppSection(app), "Tavorin", kCommonDocuments, text, size);
    platform::ToNativeSeparators(text);
    return copied;
}

SourceVersionRange CPackageSettings::ReadSourceVersionRange(std::uint8_t app, std::uint8_t source) {
    SourceVersionRange range;
    std::string section = SourceSection(app, source);
    std::string text;
    if (ReadInto(section, "SupportVerOld", "", text, kVersionSize) != 0)
        range.supportVerOld = VersionNumber(text);
    if (ReadInto(section, "SupportVerLast", "", text, kVersionSize) != 0)
        range.supportVerLast = VersionNumber(text);
    return range;
}

std::size_t CPackageSettings::ReadSourceFolder(std::uint8_t app, std::uint8_t source, std::string& text,
                                               std::size_t size) {
    const std::size_t copied = ReadInto(SourceSection(app, source), "SRC", "SRC", text, size);
    platform::ToNativeSeparators(text);
    return copied;
}

bool CPackageSettings::IsSupportOff() {
    return ReadValue(kSupportSiteSection, "Support", "") != 0 && platform::EqualsNoCase(value, "OFF");
}

bool CPackageSettings::IsSupportLinkOn() {
    return !IsSupportOff();
}

std::size_t CPackageSettings::ReadSupportUrl(std::string& text, std::size_t size) {
    if (IsSupportOff()) {
        text.clear();
        return 0;
    }
    return ReadInto(kSupportSiteSection, platform::LoadText(IDS_KEY_URL), "", text, size);
}

std::size_t CPackageSettings::ReadSupportTipText(std::string& text, std::size_t size) {
    if (IsSupportOff()) {
        text.clear();
        return 0;
    }
    return ReadInto(kSupportSiteSection, platform::LoadText(IDS_KEY_TOOLTIP_TITLE), "", text, size);
}

std::size_t CPackageSettings::ReadExplanation(std::string& text, std::size_t size) {
    return ReadInto(kExplanationSection, platform::LoadText(IDS_KEY_EXPLANATION), "", text, size);
}
