/*
 * Defines the settings keys as constant records and builds the section names under which they are
 * looked up. Each record joins a section kind, a value kind, one or two key names, a string-table
 * id, a buffer size and a default. AllSettingsKeys lists pointers to these same records, and
 * SettingsSectionName turns a section kind with its application and source numbers into the name
 * used in the file. Nothing here reads a file.
 */
#include "installer/package/SettingsKeys.h"

#include "installer/resources/resource.h"

namespace settingskeys {

using S = SettingsSection;
using V = SettingsValue;
namespace size = settingsizes;

const char kCommonDocuments[] = "CSIDL_COMMON_DOCUMENTS";

const SettingsKey kVersion{S::Install, V::Text, "Version", nullptr, 0, size::kValue, ""};
// A number needs no text buffer, hence size 0. The default is still text, so a missing count reads
// as zero applications.
const SettingsKey kAppCount{S::Install, V::Number, "AppCount", nullptr, 0, 0, "0"};
const SettingsKey kSearchMethod{S::Install, V::Text, "SearchMethod", nullptr, 0, size::kValue, "DisplayName"};
// A key of two names fills both spellings and the string-table id; a key of one name has nullptr
// and 0 there.
const SettingsKey kMaker{S::Install, V::Text, "Maker_en", "Maker_ja", IDS_KEY_MAKER, size::kValue, ""};
const SettingsKey kProtocol{S::Install,   V::Text, "Protocol_en", "Protocol_ja", IDS_KEY_PROTOCOL,
                            size::kValue, ""};

const SettingsKey kGuid{S::Application, V::Text, "GUID", nullptr, 0, size::kGuid, ""};
const SettingsKey kSearchString{
    S::Application, V::Text, "SearchString_en", "SearchString_ja", IDS_KEY_SEARCH_STRING, size::kValue, ""};
const SettingsKey kExcludeString{
    S::Application, V::Text, "ExcludeString_en", "ExcludeString_ja", IDS_KEY_EXCLUDE_STRING,
    size::kValue,   ""};
// With a size of 16, 15 characters are kept: "1234.5678.9012.3456" is cut to "1234.5678.9012.".
const SettingsKey kSupportVersion{S::Application, V::Version, "SupportVersion", nullptr, 0,
                                  size::kVersion, ""};
const SettingsKey kSourceCount{S::Application, V::Number, "SRCCount", nullptr, 0, 0, "0"};
const SettingsKey kUpdateInfo{S::Application, V::Switch, "UpdateInfo", nullptr, 0, size::kValue, "OFF"};
const SettingsKey kManual{S::Application, V::Switch, "Manual", nullptr, 0, size::kValue, "OFF"};
const SettingsKey kShareFolder{S::Application, V::Text,         "ShareFolder", nullptr, 0,
                               size::kShare,   kCommonDocuments};
// The default names a product folder that does not exist, so a package
// without the key shares nothing rather than the whole shared folder.
const SettingsKey kShareSubfolder{S::Application, V::Text,         "Tavorin", nullptr, 0,
                                  size::kShare,   kCommonDocuments};

const SettingsKey kSupportVerOld{S::Source, V::Version, "SupportVerOld", nullptr, 0, size::kVersion, ""};
const SettingsKey kSupportVerLast{S::Source, V::Version, "SupportVerLast", nullptr, 0, size::kVersion, ""};
const SettingsKey kSourceFolder{S::Source, V::Text, "SRC", nullptr, 0, size::kValue, "SRC"};

// Unlike UpdateInfo and Manual, this switch defaults to "ON", so a package that lacks the key
// keeps its support link.
const SettingsKey kSupport{S::SupportSite, V::Switch, "Support", nullptr, 0, size::kValue, "ON"};
const SettingsKey kUrl{S::SupportSite, V::Text, "URL_en", "URL_ja", IDS_KEY_URL, size::kValue, ""};
const SettingsKey kToolTipTitle{
    S::SupportSite, V::Text, "ToolTipTitle_en", "ToolTipTitle_ja", IDS_KEY_TOOLTIP_TITLE, size::kValue, ""};
const SettingsKey kExplanation{
    S::Explanation, V::Text, "Explanation_en", "Explanation_ja", IDS_KEY_EXPLANATION, size::kValue, ""};

} // namespace settingskeys

const std::vector<const SettingsKey*>& AllSettingsKeys() {
    using namespace settingskeys;
    // Filled by hand: a key defined above but not added here is missing for callers that walk the
    // list. Only addresses are stored, so no record is copied.
    static const std::vector<const SettingsKey*> all = {
        &kVersion,      &kAppCount,       &kSearchMethod,   &kMaker,          &kProtocol,     &kGuid,
        &kSearchString, &kExcludeString,  &kSupportVersion, &kSourceCount,    &kUpdateInfo,   &kManual,
        &kShareFolder,  &kShareSubfolder, &kSupportVerOld,  &kSupportVerLast, &kSourceFolder, &kSupport,
        &kUrl,          &kToolTipTitle,   &kExplanation};
    return all;
}

std::string SettingsSectionName(SettingsSection section, unsigned app, unsigned source) {
    switch (section) {
    case SettingsSection::Install:
        return "Install";
    case SettingsSection::Application:
        return "Install@" + std::to_string(app);
    case SettingsSection::Source:
        // Application 2 with source 1 gives "Install@2SRC1"; the numbers are written without
        // padding.
        return "Install@" + std::to_string(app) + "SRC" + std::to_string(source);
    case SettingsSection::SupportSite:
        return "SupportSite";
    case SettingsSection::Explanation:
        return "Explanation";
    }
    // Reached only by a value outside the enumerators, since each of the five returns above.
    return std::string();
}
