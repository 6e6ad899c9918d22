#include "installer/engine/ShareFolder.h"

#include "installer/engine/InstallJob.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Shell.h"

bool CShareFolder::SetShareFolder(const std::string& folder) {
    if (folder.empty())
        return false;
    shareFolder = folder;
    return true;
}

bool CShareFolder::SetShareSubfolder(const std::string& subfolder) {
    if (subfolder.empty())
        return false;
    shareSubfolder = subfolder;
    return true;
}

namespace {

std::string SpecialFolder(const std::string& shareFolder) {
    const auto which = shareFolder == "CSIDL_COMMON_APPDATA" ? platform::SpecialFolder::CommonAppData
                                                             : platform::SpecialFolder::CommonDocuments;
    return platform::SpecialFolderPath(which);
}

// The Simulator folder below the special folder's path `special`; empty when
// that is empty.
std::string SimulatorFolderIn(const std::string& special, const std::string& shareSubfolder) {
    if (special.empty())
        return std::string();
    const char sep = platform::Separator();
    // No separator logic of its own: an empty subfolder gives two separators in
    // a row before "Simulator", which the file system takes as one.
    return special + sep + shareSubfolder + sep + "Simulator" + sep;
}

} // namespace

std::string CShareFolder::SimulatorFolder() const {
    return SimulatorFolderIn(SpecialFolder(shareFolder), shareSubfolder);
}

int CShareFolder::CopySimulatorData() const {
    const std::string special = SpecialFolder(shareFolder);
    const std::string destination = SimulatorFolderIn(special, shareSubfolder);
    if (destination.empty())
        return 0;
    // Every user may write into the special folder: below it the copy follows
    // no link, and it makes the Simulator folder itself, on the way down.
    return CInstallJob::ForSimulator(installerFolder, special, destination).CopyShared();
}
