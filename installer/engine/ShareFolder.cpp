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

std::string CShareFolder::SimulatorFolder() const {
    const auto which = shareFolder == "CSIDL_COMMON_APPDATA" ? platform::SpecialFolder::CommonAppData
                                                             : platform::SpecialFolder::CommonDocuments;
    const std::string special = platform::SpecialFolderPath(which);
    if (special.empty())
        return std::string();
    const char sep = platform::Separator();
    // No separator logic of its own: an empty subfolder gives two separators in
    // a row before "Simulator", which the file system takes as one.
    return special + sep + shareSubfolder + sep + "Simulator" + sep;
}

int CShareFolder::CopySimulatorData() const {
    const std::string destination = SimulatorFolder();
    if (destination.empty())
        return 0;
    if (!platform::AccessExists(destination))
        platform::MakeFolder(destination);
    return CInstallJob::ForSimulator(installerFolder, destination).CopyShared();
}
