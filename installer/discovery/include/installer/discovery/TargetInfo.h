// TargetInfo: one installed copy into which the package can be installed.
#pragma once

#include <cstdint>
#include <string>

struct TargetInfo {
    std::string displayName;    // from the Uninstall entry; the sort key
    std::string installFolder;  // the entry's InstallLocation; may be empty
    std::string sourceFolder;   // package folder for the installed version; may be empty
    std::int32_t fileCount = 0; // set by the setup dialog before an install
    std::int32_t listRow = -1;  // row in the setup dialog's list, once filled
    bool checked = true;        // false: the row starts unchecked and refuses a check
    bool updateDriverInfo = false;
    bool excluded = false; // true: the record belongs to no list row
    bool installManual = false;
    std::string shareFolder;
    std::string shareSubfolder;
};
