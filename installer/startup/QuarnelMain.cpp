#include "installer/startup/QuarnelMain.h"

#include <cstdio>

#include "CommandLine.h"
#include "DialogMode.h"
#include "SignatureGate.h"
#include "Unattended.h"
#include "installer/discovery/TargetSearch.h"
#include "installer/engine/InstallJob.h"
#include "installer/engine/InstallMarker.h"
#include "installer/engine/InstallOperation.h"
#include "installer/engine/InstallerFolder.h"
#include "installer/engine/PackageTree.h"
#include "installer/log/RunLog.h"
#include "installer/package/PackageSettings.h"
#include "installer/package/SettingsFiles.h"
#include "platform/Console.h"
#include "platform/Files.h"
#include "platform/Instance.h"
#include "platform/Paths.h"
#include "platform/Text.h"

#include <cstdio>
#include <exception>
#include <vector>

const char* const kInstanceName = "_____NORVANE__PROTOCOL_INSTALLER__APP_MUTEX_____";

std::string SilentInstallFolder(std::string folder) {
    // Trailing backslashes, read with double-byte awareness, are separators
    // (on Windows they are already): n backslashes at the end leave n empty
    // names after the last (and never more than there are separators).
    const std::vector<std::string> names = platform::SplitPathNames(folder, "\\");
    std::size_t trailing = 0;
    while (trailing + 1 < names.size() && names[names.size() - 1 - trailing].empty())
        ++trailing;
    for (std::size_t i = folder.size() - trailing; i < folder.size(); ++i)
        folder[i] = platform::Separator();
    return folder;
}

namespace {

// One line on standard error, for whoever started the run: no window is
// involved. The folder in it comes from the command line: control characters
// are shown escaped.
void SayWhy(const std::string& text) {
    std::fprintf(stderr, "quarnel: %s\n", platform::ShownText(text).c_str());
    std::fflush(stderr);
}

} // namespace

int RunSilentInstall(const std::string& commandLineFolder) {
    const FolderOutcome outcome =
        InstallIntoFolder(InstallerFolder(), SilentInstallFolder(commandLineFolder));
    for (const std::string& line : outcome.said)
        SayWhy(line);
    return outcome.code;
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

// The run log's first line: the mode, the package folder and its version,
// the program's arguments and, for /p, the folder.
void LogStart(const char* mode, int argc, char** argv, const std::string& silentFolder) {
    const std::string packageFolder = InstallerFolder();
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    runlog::Start(mode, packageFolder, PackageVersion(packageFolder), arguments, silentFolder);
}

// The /p mode with everything around it: the log, and an error of any kind
// (an exception out of the log's start or the install) ends it as a failed
// install, the marker removed, never as a success or a usage error.
int RunSilentMode(const std::string& folder, int argc, char** argv) {
    int code = kCopyFailed;
    std::string error;
    try {
        if (runlog::OpenFromEnvironment())
            LogStart("silent", argc, argv, SilentInstallFolder(folder));
        code = RunSilentInstall(folder);
    } catch (const std::exception& exception) {
        error = exception.what();
    } catch (...) {
        error = "unknown";
    }
    if (!error.empty()) {
        std::string why;
        RemoveMarker(SilentInstallFolder(folder), why); // `why` is told in the line below
        SayWhy("the install stopped on an unexpected error (" + error + ")" +
               (why.empty() ? std::string() : "; " + why));
        code = kCopyFailed;
    }
    runlog::End(code, code == 0 ? runlog::RunResult::Succeeded : runlog::RunResult::Failed);
    return code;
}

runlog::RunResult DialogResult(int exitCode) {
    if (exitCode == 0)
        return runlog::RunResult::Succeeded;
    return exitCode == -1 ? runlog::RunResult::Cancelled : runlog::RunResult::Failed;
}

} // namespace

namespace {

// Whether `option` follows the first argument.
bool OptionGiven(int argc, char** argv, const char* option) {
    for (int i = 2; i < argc; ++i)
        if (argv[i] && std::string(argv[i]) == option)
            return true;
    return false;
}

// The package is verified before anything is shown or written, in every
// mode that installs. False when the run must end with exit code 8; the
// reason is on standard error (and in dialog mode in a message box).
// A verified package's settings files are the bytes the signature check
// hashed: the run holds those and never reads the files for its values.
void HoldVerifiedSettings(const std::string& packageFolder) {
    for (const char* name : {"Install", "Extend"}) {
        std::string path;
        if (!platform::MakePath(path, "", packageFolder, name, ".INI") || !platform::FindFileAnyCase(path))
            continue;
        if (const std::string* bytes = VerifiedRootFile(std::string(name) + ".INI"))
            HoldRunSettings(path, *bytes);
    }
}

bool PackageMayBeUsed(RunMode mode, int argc, char** argv) {
    const std::string packageFolder = InstallerFolder();
    // A folder that cannot be told is the modes' own failure to report.
    if (packageFolder.empty())
        return true;
    // The modes that copy hash each file below the root as they read it to
    // copy or compare it; the dry run, which copies nothing, hashes all.
    const bool dryRun = mode == RunMode::Unattended && OptionGiven(argc, argv, kDryRun);
    // The running program is not hashed; one that cannot be told is.
    const std::string executable = platform::ExecutablePath();
    const std::string program = executable.compare(0, packageFolder.size(), packageFolder) == 0
                                    ? executable.substr(packageFolder.size())
                                    : std::string();
    const SignatureGate gate =
        CheckPackageSignature(packageFolder, OptionGiven(argc, argv, kRequireSigned),
                              dryRun ? PackageHashing::EveryFile : PackageHashing::RootFiles, program);
    if (gate.pass) {
        runlog::SetPackageSigner(SignerText(gate.signature), gate.signature.manifestDigest);
        if (gate.signature.state == PackageSignature::State::Verified) {
            CheckCopiesAgainstManifest(packageFolder, gate.signature);
            KeepVerifiedListFile();
            HoldVerifiedSettings(packageFolder);
        }
        return true;
    }
    SayWhy(SignatureFailureLine(gate));
    if (mode == RunMode::Dialog)
        ShowSignatureFailure(gate.why);
    return false;
}

// The exit code of a run whose package settings cannot be read, by mode.
int SettingsFailureCode(RunMode mode) {
    switch (mode) {
    case RunMode::SilentInstall:
        return kCopyFailed;
    case RunMode::Unattended:
        return kExitPackageMissing;
    default:
        return kExitRejected;
    }
}

// The package's settings files, read once for the whole run (after the
// signature check, which may hand the run the bytes it checked). False when
// one of them cannot be read: the run ends before anything is shown or
// written, as it would with a missing package (an earlier /p run's marker
// stays over its untouched install).
bool PackageSettingsRead(const RunChoice& choice) {
    const std::string packageFolder = InstallerFolder();
    std::string why;
    if (packageFolder.empty() || ReadRunSettings(packageFolder, why))
        return true;
    SayWhy(why);
    if (choice.mode == RunMode::Dialog)
        ShowSettingsFailure(why);
    return false;
}

} // namespace

int QuarnelMain(int argc, char** argv) {
    // No exception leaves main: one that escapes (out of memory) ends the run
    // with the code of a failed start instead of an abort; in the /p mode
    // with the code of a failed install (RunSilentMode).
    try {
        const RunChoice choice = ChooseRunMode(argc, argv);
        if (!IsConsoleMode(choice.mode)) // the console forms write to it
            platform::HideConsoleWindow();
        const bool installs = choice.mode == RunMode::Unattended || choice.mode == RunMode::SilentInstall ||
                              choice.mode == RunMode::Dialog;
        // One version of the settings files, and one walk of the package, for
        // the whole run.
        SettingsRun settingsRun;
        PackageWalkRun packageWalks;
        if (installs && !PackageMayBeUsed(choice.mode, argc, argv))
            return kExitSignatureFails;
        if (installs && !PackageSettingsRead(choice))
            return SettingsFailureCode(choice.mode);
        // No target commits once a settings file differs from what the run read.
        if (installs)
            SetTargetCommitCheck(&RunSettingsUnchanged);
        switch (choice.mode) {
        case RunMode::Unattended:
        case RunMode::Help:
        case RunMode::Version:
        case RunMode::UsageError:
        case RunMode::Rollback:
            return RunConsoleMode(choice, argc, argv);
        case RunMode::Rejected:
            SayWhy(choice.why);
            return kExitRejected;
        case RunMode::SilentInstall:
            return RunSilentMode(choice.folder, argc, argv);
        case RunMode::Dialog:
            break;
        }
        if (runlog::OpenFromEnvironment())
            LogStart("dialog", argc, argv, std::string());
        const int code = RunGuardedDialog();
        runlog::End(code, DialogResult(code));
        return code;
    } catch (...) {
        return kExitRejected;
    }
}
