/*
 * Reads typed settings out of a package's settings file. Locate builds the path, finds the file
 * and takes its parsed form, which is shared with the run; the Read methods then look up a section
 * and key in that parse. Longer text goes through ReadInto to the caller's string, while keywords
 * and lists pass through ReadValue and the member buffer value, which each such call overwrites.
 * Name lists are split once per application and language and kept until Locate or Reset.
 */
#include "installer/package/PackageSettings.h"

#include <cstdlib>
#include <iterator>

#include "installer/package/SettingsFiles.h"
#include "installer/package/VersionNumber.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/ProfileText.h"
#include "platform/Resources.h"
#include "platform/Text.h"

namespace {

using namespace settingskeys;

std::string Section(SettingsSection section, std::uint8_t app = 0, std::uint8_t source = 0) {
    return SettingsSectionName(section, app, source);
}

// The key's name in the user-interface language; empty when the string
// table cannot give it.
std::string KeyName(const SettingsKey& key) {
    // Keys with a string id have a name that follows the interface language; the others use their
    // fixed name. The same file can therefore answer differently once the language changes.
    return key.textId != 0 ? platform::LoadText(key.textId) : std::string(key.name);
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

// The pointer belongs to file, so it must not be kept past the next Locate or Reset.
const platform::ProfileParse* CPackageSettings::Parse() const {
    return file ? file->parse.get() : nullptr;
}

bool CPackageSettings::Locate(const std::string& drive, const std::string& dir, const std::string& name,
                              const std::string& ext) {
    // Everything from an earlier package is dropped before the first step that can fail, so a
    // failed Locate leaves no old file or name lists to read from.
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

// size counts the terminator, as for a C buffer: 16 allows at most 15 characters. Size 0 returns
// before size - 1 could wrap round to a huge length.
std::size_t CPackageSettings::ReadInto(const std::string& section, const SettingsKey& entry,
                                       std::string& text, std::size_t size) {
    const std::string key = KeyName(entry);
    const std::string def = entry.def;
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
    // With size - 1 characters in text, a terminator in the last place lands on the string's own
    // closing null. The resize after it cuts the text to what was copied.
    std::size_t copied = platform::ReadProfileString(Parse(), section, key, def, &text[0], size);
    text.resize(copied);
    return copied;
}

// The result lives in value only until the next ReadValue, so callers compare or split it at once;
// IsSupportOff and the flag readers overwrite it too.
std::size_t CPackageSettings::ReadValue(const std::string& section, const SettingsKey& entry) {
    const std::string key = KeyName(entry);
    const std::string def = entry.def;
    if (key.empty()) {
        // A key name that could not be loaded from the string table.
        std::size_t copied = def.copy(value, sizeof value - 1);
        // std::string::copy adds no terminator; the limit of sizeof value - 1 leaves room for this
        // one.
        value[copied] = '\0';
        return copied;
    }
    return platform::ReadProfileString(Parse(), section, key, def, value, sizeof value);
}

// Uses key.name directly instead of KeyName, so the names of numeric keys do not follow the
// language. The default is stored as text and converted here: "1" becomes 1.
unsigned CPackageSettings::ReadNumber(const std::string& section, const SettingsKey& key) {
    return platform::ReadProfileInt(Parse(), section, key.name, std::atoi(key.def));
}

std::size_t CPackageSettings::ReadVersion(std::string& text, std::size_t size) {
    return ReadInto(Section(SettingsSection::Install), kVersion, text, size);
}

unsigned CPackageSettings::ReadAppCount() {
    return ReadNumber(Section(SettingsSection::Install), kAppCount);
}

SearchMethod CPackageSettings::ReadSearchMethod() {
    ReadValue(Section(SettingsSection::Install), kSearchMethod);
    if (platform::EqualsNoCase(value, "DisplayName"))
        return SearchMethod::DisplayName;
    if (platform::EqualsNoCase(value, "GUID"))
        return SearchMethod::Guid;
    // An empty or unknown word ends here; case does not matter, so guid and GUID are the same.
    return SearchMethod::None;
}

std::size_t CPackageSettings::ReadMaker(std::string& text, std::size_t size) {
    return ReadInto(Section(SettingsSection::Install), kMaker, text, size);
}

std::size_t CPackageSettings::ReadProtocol(std::string& text, std::size_t size) {
    return ReadInto(Section(SettingsSection::Install), kProtocol, text, size);
}

std::size_t CPackageSettings::ReadGuid(std::uint8_t app, std::string& text, std::size_t size) {
    return ReadInto(Section(SettingsSection::Application, app), settingskeys::kGuid, text, size);
}

// Appends to list and returns its whole size, not the number added: two entries already there and
// the value A,B give 4. An empty value returns 0 and leaves list as it was, so 0 does not prove
// that list is empty.
std::size_t CPackageSettings::ReadList(std::uint8_t app, const SettingsKey& key,
                                       std::vector<std::string>& list) {
    if (ReadValue(Section(SettingsSection::Application, app), key) == 0)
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
    return ReadList(app, kSearchString, list);
}

std::size_t CPackageSettings::ReadExcludeStrings(std::uint8_t app, std::vector<std::string>& list) {
    return ReadList(app, kExcludeString, list);
}

// app indexes a table of kNumberCount entries and must be below that count. The table is sized
// once, so a returned reference stays good until Locate or Reset clears it, though a call for the
// same app in another language refills the lists behind it.
const CPackageSettings::NameLists& CPackageSettings::ReadNameLists(std::uint8_t app) {
    if (nameLists.empty())
        nameLists.resize(kNumberCount);
    CachedNameLists& cached = nameLists[app];
    // The held bytes do not change; the language names the keys.
    const int language = static_cast<int>(platform::UiLanguage());
    if (cached.split && language == cached.language)
        return cached.lists;
    // ReadList appends, so without clearing, a change of language would add the new names after
    // the old ones.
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
    if (ReadInto(Section(SettingsSection::Application, app), kSupportVersion, text, kSupportVersion.size) ==
        0)
        return 0;
    return VersionNumber(text);
}

unsigned CPackageSettings::ReadSourceCount(std::uint8_t app) {
    return ReadNumber(Section(SettingsSection::Application, app), kSourceCount);
}

// Only the word ON, in any case, turns a flag on; an empty value, YES or 1 leaves it off.
bool CPackageSettings::ReadOnFlag(std::uint8_t app, const SettingsKey& key) {
    return ReadValue(Section(SettingsSection::Application, app), key) != 0 &&
           platform::EqualsNoCase(value, "ON");
}

bool CPackageSettings::ReadUpdateInfo(std::uint8_t app) {
    return ReadOnFlag(app, kUpdateInfo);
}

bool CPackageSettings::ReadManual(std::uint8_t app) {
    return ReadOnFlag(app, kManual);
}

std::size_t CPackageSettings::ReadShareFolder(std::uint8_t app, std::string& text, std::size_t size) {
    return ReadInto(Section(SettingsSection::Application, app), kShareFolder, text, size);
}

std::size_t CPackageSettings::ReadShareSubfolder(std::uint8_t app, std::string& text, std::size_t size) {
    const std::size_t copied =
        ReadInto(Section(SettingsSection::Application, app), kShareSubfolder, text, size);
    // Done on the caller's copy, so the shared parse keeps the package's own separators.
    platform::ToNativeSeparators(text);
    return copied;
}

// A bound whose setting is empty keeps the default that SourceVersionRange gives it. text can
// serve both reads because ReadInto clears it first.
SourceVersionRange CPackageSettings::ReadSourceVersionRange(std::uint8_t app, std::uint8_t source) {
    SourceVersionRange range;
    const std::string section = Section(SettingsSection::Source, app, source);
    std::string text;
    if (ReadInto(section, kSupportVerOld, text, kSupportVerOld.size) != 0)
        range.supportVerOld = VersionNumber(text);
    if (ReadInto(section, kSupportVerLast, text, kSupportVerLast.size) != 0)
        range.supportVerLast = VersionNumber(text);
    return range;
}

std::size_t CPackageSettings::ReadSourceFolder(std::uint8_t app, std::uint8_t source, std::string& text,
                                               std::size_t size) {
    const std::size_t copied =
        ReadInto(Section(SettingsSection::Source, app, source), kSourceFolder, text, size);
    platform::ToNativeSeparators(text);
    return copied;
}

// The opposite rule to ReadOnFlag: support counts as on unless the value is OFF, so an empty or
// misspelt word leaves it on.
bool CPackageSettings::IsSupportOff() {
    return ReadValue(Section(SettingsSection::SupportSite), kSupport) != 0 &&
           platform::EqualsNoCase(value, "OFF");
}

bool CPackageSettings::IsSupportLinkOn() {
    return !IsSupportOff();
}

// The switch is read again at each call and overrides the address: with support off the text is
// emptied even if the file holds one.
std::size_t CPackageSettings::ReadSupportUrl(std::string& text, std::size_t size) {
    if (IsSupportOff()) {
        text.clear();
        return 0;
    }
    return ReadInto(Section(SettingsSection::SupportSite), kUrl, text, size);
}

std::size_t CPackageSettings::ReadSupportTipText(std::string& text, std::size_t size) {
    if (IsSupportOff()) {
        text.clear();
        return 0;
    }
    return ReadInto(Section(SettingsSection::SupportSite), kToolTipTitle, text, size);
}

// Not tied to the support switch, unlike the address and the tip text.
std::size_t CPackageSettings::ReadExplanation(std::string& text, std::size_t size) {
    return ReadInto(Section(SettingsSection::Explanation), kExplanation, text, size);
}
