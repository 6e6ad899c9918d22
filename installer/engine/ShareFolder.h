// The folder that all users share for a product's simulator data, and the
// copy of the package's "SRC/Simulator" tree into it.
#pragma once

#include <string>

#include "installer/log/InstallRecord.h"

class CShareFolder {
public:
    // `packageFolder` is the installer's own folder, which holds the
    // package's "SRC/Simulator" tree.
    explicit CShareFolder(std::string packageFolder) : packageFolder(std::move(packageFolder)) {}

    // Each setter refuses an empty text (false, nothing changes).
    bool SetShareFolder(const std::string& folder);
    bool SetShareSubfolder(const std::string& subfolder);

    // The destination: the special folder that `shareFolder` names (exactly
    // "CSIDL_COMMON_APPDATA" selects the common application data, anything
    // else the common documents), then `shareSubfolder`, then "Simulator",
    // with a trailing separator. Empty when the special folder has no path.
    std::string SimulatorFolder() const;

    // Copies the package's simulator data into SimulatorFolder(), creating
    // only its last level. Walk result (0 or 3); 0 when there is no special
    // folder path.
    int CopySimulatorData() const;

    // The same copy for an install's record: its files are appended to
    // `target.files` (marked as the shared folder's) and the step's outcome
    // goes into `target.simulator`: NotRun when the package has no
    // "SRC/Simulator" tree or there is no special folder path (nothing is
    // made then), Failed when a copy or listing failed.
    void CopySimulatorData(TargetRecord& target) const;

private:
    std::string packageFolder;
    std::string shareFolder;
    std::string shareSubfolder;
};
