#include "installer/startup/QuarnelMain.h"

#include "installer/engine/DriverDatabase.h"
#include "installer/engine/EngineHelpers.h"
#include "installer/engine/InstallJob.h"
#include "installer/engine/InstallerFolder.h"
#include "installer/log/RunLog.h"
#include "installer/package/PackageSettings.h"
#include "installer/startup/CommandLine.h"
#include "installer/startup/DialogMode.h"
#include "platform/Console.h"
#include "platform/Files.h"
#include "platform/Instance.h"
#include "platform/Paths.h"
#include "platform/Text.h"

const char* const kInstanceName = "_____NORVANE__PROTOCOL_INSTALLER__APP_MUTEX_____";

std::string MarkerPath(const std::string& folder) {
    std::string path = folder;
    AddTrailingSeparator(path);
    return path + "Protocol" + platform::Separator() + "ProtocolInstaller.txt";
}

// The folder of the marker, with a trailing separator.
static std::string MarkerFolder(const std::string& folder) {
    const std::string marker = MarkerPath(folder);
    return marker.substr(0, marker.size() - std::string("ProtocolInstaller.txt").size());
}

std::string SilentInstallFolder(std::string folder) {
    // Trailing backslashes, read with double-byte awareness, are separators
    // (on Windows they are already).
    std::size_t end = folder.size();
    while (end > 0) {
        const std::string head = folder.substr(0, end);
        const std::size_t last = platform::LastCharOffset(head);
        if (platform::CharLength(head, last) != 1 || head[last] != '\\')
            break;
        folder[last] = platform::Separator();
        end = last;
    }
    return folder;
}

int RunSilentInstall(const std::string& commandLineFolder) {
    const std::string folder = SilentInstallFolder(commandLineFolder);
    const std::string marker = MarkerPath(folder);
    // Only a run that ends well leaves a marker: an earlier run's goes before
    // anything is copied, so a run that fails or is killed leaves none.
    platform::RemoveFile(marker);
    const std::string exeFolder = InstallerFolder();
    // An executable path too long to split leaves no folder: the package
    // would then be taken from "SRC/Tavorin" of the working folder, whatever
    // that holds. The run fails as a failed copy instead.
    if (exeFolder.empty())
        return kCopyFailed;
    const bool allow = CanCopyDatabaseFile(exeFolder, folder);
    CInstallJob job = CInstallJob::ForFolder(exeFolder, folder, allow);
    int result = 0;
    {
        // The copies get their names together after one sync, durable before
        // the tool reads them and before the marker says the run went well.
        platform::DurableBatch batch;
        result = job.CopyAll();
        if (!batch.Commit())
            result = kCopyFailed;
    }
    if (result == 0) {
        UpdateDriverDatabase(exeFolder, folder);
        // A marker that cannot be made for want of a "Protocol" folder is not
        // reported; one that fails in a folder that is there fails the run.
        // Whoever can write into the target must not be able to point it at
        // another file: it is made anew, never through a link.
        if (!platform::CreateEmptyFile(marker) && platform::AccessExists(MarkerFolder(folder)))
            return kCopyFailed;
    } else {
        platform::RemoveFile(marker);
    }
    return result;
}

int RunGuardedDialog() {
    platform::InstanceLock lock;
    // A guard that cannot be made at all is not another instance: the dialog runs.
    if (lock.Acquire(kInstanceName) == platform::InstanceLock::Result::AlreadyRunning) {
        ShowAlreadyRunning();
        return kExitAlreadyRunning;
    }
    return RunDialogMode();
}

namespace {

// The run log's first line: the mode, the package folder and its version.
void LogStart(const char* mode) {
    const std::string exeFolder = InstallerFolder();
    std::string version;
    CPackageSettings settings;
    if (!exeFolder.empty() && settings.Locate("", exeFolder, "Install", ".INI"))
        settings.ReadVersion(version);
    runlog::Start(mode, exeFolder, version);
}

// The run log's last line; the code goes on unchanged.
int LogEnd(int exitCode) {
    runlog::End(exitCode);
    return exitCode;
}

} // namespace

int QuarnelMain(int argc, char** argv) {
    // No exception leaves main: one that escapes (out of memory) ends the run
    // with the code of a failed start instead of an abort.
    try {
        platform::HideConsoleWindow();
        const RunChoice choice = ChooseRunMode(argc, argv);
        switch (choice.mode) {
        case RunMode::Rejected:
            return kExitRejected;
        case RunMode::SilentInstall:
            if (runlog::OpenFromEnvironment())
                LogStart("silent");
            return LogEnd(RunSilentInstall(choice.folder));
        case RunMode::Dialog:
            break;
        }
        if (runlog::OpenFromEnvironment())
            LogStart("dialog");
        return LogEnd(RunGuardedDialog());
    } catch (...) {
        return kExitRejected;
    }
}
