// The keys of the package's settings files (Install.INI, Extend.INI): their
// sections, how each is read, its buffer and its default. CPackageSettings
// reads every key through this list and quarnel-check knows the keys from it,
// so the two cannot disagree about a name or a size.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Where a key lives. Application sections are "Install@<app>", source
// sections "Install@<app>SRC<source>"; the last two are Extend.INI's.
enum class SettingsSection { Install, Application, Source, SupportSite, Explanation };

// How a value is taken: as text, as a number, as a dotted version, or as
// a switch of "ON" and "OFF".
enum class SettingsValue { Text, Number, Version, Switch };

// Read sizes that are part of the file format: a longer value is cut to the
// size minus one.
namespace settingsizes {
constexpr std::size_t kValue = 1024; // ordinary texts and lists
constexpr std::size_t kGuid = 39;    // a GUID in braces is 38 characters
constexpr std::size_t kVersion = 16; // dotted version bounds
constexpr std::size_t kShare = 512;  // ShareFolder and its subfolder
} // namespace settingsizes

struct SettingsKey {
    SettingsSection section;
    SettingsValue kind;
    // The name; for a key named by the string table, its English spelling,
    // and `japanese` its Japanese one (null for a key of one name).
    const char* name;
    const char* japanese;
    // The string-table entry that names the key in the user-interface
    // language; 0 for a key of one name.
    unsigned textId;
    // The read's buffer in characters, terminator included; 0 for a number.
    std::size_t size;
    // What a missing key reads as.
    const char* def;
};

namespace settingskeys {
// Install.INI, [Install].
extern const SettingsKey kVersion, kAppCount, kSearchMethod, kMaker, kProtocol;
// Install.INI, [Install@<app>].
extern const SettingsKey kGuid, kSearchString, kExcludeString, kSupportVersion, kSourceCount, kUpdateInfo,
    kManual, kShareFolder, kShareSubfolder;
// Install.INI, [Install@<app>SRC<source>].
extern const SettingsKey kSupportVerOld, kSupportVerLast, kSourceFolder;
// Extend.INI.
extern const SettingsKey kSupport, kUrl, kToolTipTitle, kExplanation;
} // namespace settingskeys

// Every key above, in the order the files list them.
const std::vector<const SettingsKey*>& AllSettingsKeys();

// The section's name; `app` and `source` number the numbered ones.
std::string SettingsSectionName(SettingsSection section, unsigned app = 0, unsigned source = 0);
