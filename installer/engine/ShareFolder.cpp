#include "ShareFolder.h"

#include "installer/engine/InstallJob.h"
#include "installer/engine/InstallTarget.h"
#include "platform/CompareFiles.h"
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
    return CInstallJob::ForSimulator(packageFolder, special, destination).CopyShared();
}

void CShareFolder::CopySimulatorData(TargetRecord& target) const {
    SimulatorRecord& step = target.simulator;
    const std::string special = SpecialFolder(shareFolder);
    step.folder = SimulatorFolderIn(special, shareSubfolder);
    const std::string source = packageFolder + "SRC" + platform::Separator() + "Simulator";
    const platform::PathState tree = platform::LookUpPath(source);
    if (tree == platform::PathState::Absent) {
        step.state = StepState::NotRun;
        step.why = "the package has no simulator data (" + source + ")";
        return;
    }
    if (step.folder.empty()) {
        step.state = StepState::NotRun;
        step.why = "the shared folder has no path on this system";
        return;
    }
    CInstallJob job = CInstallJob::ForSimulator(packageFolder, special, step.folder);
    job.SetRecord(&target);
    const std::size_t filesBefore = target.files.size();
    const std::size_t foldersBefore = target.folders.size();
    if (job.CopyShared() == 0) {
        step.state = StepState::Succeeded;
        return;
    }
    step.state = StepState::Failed;
    const CopyFailure first = FirstCopyFailure(target, true, filesBefore, foldersBefore);
    if (first.file)
        step.why = first.file->destination + ": " + first.file->error;
    else if (first.folder)
        step.why = first.folder->folder + ": " + first.folder->error;
    else
        step.why = "the simulator data could not be copied";
}
