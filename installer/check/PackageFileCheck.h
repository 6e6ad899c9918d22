// The package check's own parts: the files it reads and the check of one
// package, whose steps are spread over the files named for what they check
// (PackageCheck.cpp the files and applications, SettingsKeyCheck.cpp the
// keys and their values, SourceTreeCheck.cpp the source sections and trees).
#pragma once

#include <string>
#include <vector>

#include "CheckReport.h"
#include "IniScan.h"
#include "installer/package/PackageSettings.h"
#include "installer/package/SettingsKeys.h"

namespace packagecheck {

extern const char kInstallIni[];
extern const char kExtendIni[];
extern const char kInstallList[];

// A key a section may hold, under one of its spellings.
struct KnownKey {
    std::string name;
    const SettingsKey* key;
};

// A section and the keys it may hold, in the order the files list them.
struct KnownSection {
    std::string name;
    std::vector<KnownKey> keys;
};

// The keys of `section` (named `name`), each language's spelling of a key
// named by the string table on its own.
KnownSection Known(std::string name, SettingsSection section);

std::string AppSection(unsigned app);
std::string SourceSection(unsigned app, unsigned source);

// `relative` (either separator) stays inside the folder it is relative to:
// not absolute, no drive, and no ".." that climbs above its start.
bool StaysInside(const std::string& relative);

// A path inside the package as reports name it, with "/".
std::string ShownPath(std::string path);

// A value as the profile reader gives it, before any interpretation.
std::string RawValue(const std::string& path, const std::string& section, const std::string& key);

// The other language's name of a key named by the string table:
// "SearchString_en" and "SearchString_ja" name each other.
std::string OtherLanguageKey(const std::string& key);

// A range [old, last) (last 0: open) that holds no version.
bool IsEmptyRange(const SourceVersionRange& range);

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

} // namespace packagecheck
