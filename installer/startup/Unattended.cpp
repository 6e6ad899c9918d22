#include "Unattended.h"

#include "SignatureGate.h"

#include <algorithm>
#include <memory>

#include "installer/discovery/SearchLogger.h"
#include "installer/discovery/SearchProgress.h"
#include "installer/discovery/TargetSearch.h"
#include "installer/engine/EngineHelpers.h"
#include "installer/engine/InstallJob.h"
#include "installer/engine/InstallJournal.h"
#include "installer/engine/InstallOperation.h"
#include "installer/engine/InstallPreview.h"
#include "installer/engine/InstallTarget.h"
#include "installer/engine/InstallerFolder.h"
#include "installer/engine/JobOwner.h"
#include "installer/engine/TargetRules.h"
#include "installer/log/RunLog.h"
#include "installer/package/PackageSettings.h"
#include "installer/package/SettingsFiles.h"
#include "installer/resources/resource.h"
#include "installer/startup/QuarnelMain.h"
#include "platform/Instance.h"
#include "platform/Paths.h"
#include "platform/Resources.h"
#include "platform/SamePath.h"
#include "platform/Text.h"

#ifndef QUARNEL_PROGRAM_VERSION
#error "QUARNEL_PROGRAM_VERSION must name the program's version"
#endif

namespace {

// The search is pinned to position 0, so a head that occurs later in the text does not match and
// the rest is not scanned.
bool StartsWith(const std::string& text, const char* head) {
    return text.rfind(head, 0) == 0;
}

// A text of the string table on one line: line breaks become blanks, the
// trailing blanks that some entries carry go.
std::string OneLine(std::string text) {
    // Each break character is replaced on its own, so a CR LF pair inside the text leaves two
    // blanks. At the end "Done\r\n" first becomes "Done" with two blanks, which the loop then cuts
    // off. A text of nothing but breaks and blanks ends up empty.
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::replace(text.begin(), text.end(), '\r', ' ');
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// Adds no line end: callers bring their own, which lets the usage text go out as one block.
void Print(std::FILE* stream, const std::string& text) {
    std::fputs(text.c_str(), stream);
}

// One line on standard error. Names and paths in it come from outside (the
// registry, the package, the command line): its control characters are
// shown escaped, so no line can drive the terminal or forge another line.
void PrintError(std::FILE* err, const std::string& text) {
    Print(err, "quarnel: " + platform::ShownText(text) + "\n");
}

// A field of a line on standard output, escaped as PrintError escapes: a
// tab or line break inside a name cannot shift the columns or add a line.
std::string Field(const std::string& text) {
    return platform::ShownText(text);
}

// Leaves out the program name at index 0. A null entry becomes an empty text, because a
// std::string must not be built from a null pointer and the later arguments should keep their
// places.
std::vector<std::string> Arguments(int argc, const char* const* argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i] ? argv[i] : "");
    return arguments;
}

// The copies that the dialog offers checked: every listed record that belongs
// to a row and may be checked, in list order.
TargetList OfferedCopies(const TargetList& found) {
    TargetList offered;
    for (const TargetInfo& target : found)
        if (!target.excluded && target.checked)
            offered.push_back(target);
    return offered;
}

// The offered copies that --only names, in list order; `missing` receives the
// named folders that no offered copy has.
TargetList SelectCopies(const TargetList& offered, const std::vector<std::string>& only,
                        std::vector<std::string>& missing) {
    // Without --only there is nothing to look up: the whole offer is selected and `missing` stays
    // as the caller passed it.
    if (only.empty())
        return offered;
    // The first pass goes by the named folders and finds those without a copy; the second goes by
    // the copies. The second pass therefore keeps list order and takes a copy once however often
    // it is named: with A, B and C offered, "--only C --only A --only C" selects A, then C.
    for (const std::string& folder : only) {
        const bool found = std::any_of(offered.begin(), offered.end(), [&](const TargetInfo& target) {
            return platform::SamePath(target.installFolder, folder);
        });
        if (!found)
            missing.push_back(folder);
    }
    TargetList selected;
    for (const TargetInfo& target : offered) {
        const bool named = std::any_of(only.begin(), only.end(), [&](const std::string& folder) {
            return platform::SamePath(target.installFolder, folder);
        });
        if (named)
            selected.push_back(target);
    }
    return selected;
}

// The install folders of `selected`, in order, for EarlierSameFolder.
std::vector<std::string> InstallFolders(const TargetList& selected) {
    std::vector<std::string> folders;
    for (const TargetInfo& target : selected)
        folders.push_back(target.installFolder);
    return folders;
}

// The dry run: per selected copy the verdict of its install (InstallPreview.h)
// with the same request and answers as the real run, on one line: "up to
// date", "would change N files" (and the newer files kept), "would fail:
// why", or "would skip" for a copy whose install folder an earlier copy of
// the run has; then a summary. 0 when every copy is up to date (or skipped),
// 2 when some would change and none would fail, 3 when one would fail.
int PrintDryRun(const std::string& packageFolder, const TargetList& selected,
                const UnattendedOptions& options, std::FILE* out) {
    const std::vector<std::string> folders = InstallFolders(selected);
    int upToDate = 0;
    int change = 0;
    int fail = 0;
    int skip = 0;
    for (std::size_t i = 0; i < selected.size(); ++i) {
        const TargetInfo& target = selected[i];
        std::string verdict;
        const int earlier = EarlierSameFolder(folders, i);
        if (earlier >= 0) {
            ++skip;
            verdict =
                "would skip: " + SameFolderReason(selected[static_cast<std::size_t>(earlier)].displayName);
            Print(out, Field(target.installFolder) + "\t" + Field(target.displayName) + "\t" +
                           Field(verdict) + "\n");
            continue;
        }
        const TargetPreview preview =
            PreviewTarget(RowRequest(packageFolder, target), options.overwriteNewer);
        switch (preview.verdict) {
        case TargetPreview::Verdict::UpToDate:
            ++upToDate;
            verdict = "up to date";
            break;
        case TargetPreview::Verdict::WouldChange:
            ++change;
            verdict =
                "would change " + std::to_string(preview.files) + (preview.files == 1 ? " file" : " files");
            break;
        case TargetPreview::Verdict::WouldFail:
            ++fail;
            verdict = "would fail: " + preview.why;
            break;
        }
        if (preview.kept > 0 && preview.verdict != TargetPreview::Verdict::WouldFail)
            verdict += ", keeping " + std::to_string(preview.kept) + " newer";
        if (!target.sourceFolder.empty() && preview.verdict != TargetPreview::Verdict::WouldFail)
            verdict += " (" + target.sourceFolder + ")";
        // What the last install's rollback keeps in the copy.
        const std::uint64_t kept = KeptBytes(target.installFolder);
        if (kept > 0)
            verdict += "; its rollback keeps " + std::to_string(kept) + " bytes";
        Print(out,
              Field(target.installFolder) + "\t" + Field(target.displayName) + "\t" + Field(verdict) + "\n");
    }
    Print(out, "summary: dry run, " + std::to_string(selected.size()) +
                   " offered: " + std::to_string(upToDate) + " up to date, " + std::to_string(change) +
                   " would change, " + std::to_string(fail) + " would fail" +
                   (skip > 0 ? ", " + std::to_string(skip) + " would skip" : std::string()) +
                   "; nothing written\n");
    if (fail > 0)
        return kCopyFailed;
    return change > 0 ? kExitDryRunWouldChange : 0;
}

// --rollback: per selected copy, in list order, the last completed install
// undone (RollBackFolder), one line each ("rolled back", "nothing to roll
// back", "the rollback failed"), the reasons on `err`, and a summary. With
// --dry-run only what would be done: "would roll back N changes", "would
// first complete an unfinished install", "nothing to roll back". 3 when one
// failed; else 0 (2 for a dry run) when one was (would be) rolled back; else
// 9, nothing to roll back anywhere.
int RollBackCopies(const std::string& packageFolder, const TargetList& selected,
                   const UnattendedOptions& options, std::FILE* out, std::FILE* err) {
    const std::vector<std::string> folders = InstallFolders(selected);
    int rolledBack = 0;
    int failed = 0;
    int nothing = 0;
    for (std::size_t i = 0; i < selected.size(); ++i) {
        const TargetInfo& target = selected[i];
        if (EarlierSameFolder(folders, i) >= 0)
            continue; // one folder is rolled back once
        std::string verdict;
        if (options.dryRun) {
            const RecordedInstall recorded = LastRecordedInstall(target.installFolder);
            if (recorded.state == RecordedInstall::State::None) {
                ++nothing;
                verdict = "nothing to roll back";
            } else {
                ++rolledBack;
                verdict = recorded.state == RecordedInstall::State::Unfinished
                              ? "would first complete an unfinished install"
                              : "would roll back " + std::to_string(recorded.changes) + " changes";
            }
        } else {
            const FolderOutcome outcome = RollBackFolder(packageFolder, target.installFolder);
            if (outcome.code == 0) {
                ++rolledBack;
                verdict = "rolled back";
            } else if (outcome.code == kExitNothingToRollBack) {
                ++nothing;
                verdict = "nothing to roll back";
            } else {
                ++failed;
                verdict = "the rollback failed";
            }
            for (const std::string& line : outcome.said)
                if (outcome.code != kExitNothingToRollBack)
                    PrintError(err, line);
        }
        Print(out,
              Field(target.installFolder) + "\t" + Field(target.displayName) + "\t" + Field(verdict) + "\n");
        std::fflush(out);
    }
    Print(out, std::string("summary: ") + (options.dryRun ? "dry run, " : "") +
                   std::to_string(selected.size()) + " offered: " + std::to_string(rolledBack) +
                   (options.dryRun ? " would roll back, " : " rolled back, ") + std::to_string(failed) +
                   " failed, " + std::to_string(nothing) + " nothing to roll back" +
                   (options.dryRun ? "; nothing written" : "") + "\n");
    if (failed > 0)
        return kCopyFailed;
    if (rolledBack > 0)
        return options.dryRun ? kExitDryRunWouldChange : 0;
    return kExitNothingToRollBack;
}

// For a file of the shared simulator data, which copy it was copied for:
// the shared folder names no copy of its own.
std::string OfSimulatorData(const FileRecord& file, const TargetInfo& target) {
    return file.share ? " (simulator data for " + target.installFolder + ", " + target.displayName + ")"
                      : std::string();
}

// Installs every selected copy, in list order, through the install
// operation; newer files and units are kept unless --overwrite-newer. One
// line per copy on `out` (folder, display name, the Status column's text),
// the kept files below it; every file and folder that failed on `err`; a
// summary at the end. 0 when every copy was installed; otherwise 3 when a
// copy failed, else 4 when a driver-database update failed.
int InstallCopies(const std::string& packageFolder, const TargetList& selected,
                  const UnattendedOptions& options, std::FILE* out, std::FILE* err) {
    FixedAnswerOwner owner(options.overwriteNewer);
    const std::vector<std::string> folders = InstallFolders(selected);
    int notAgain = 0;
    int installed = 0;
    int copyFailed = 0;
    int databaseFailed = 0;
    int kept = 0;
    int keptCopies = 0; // installed copies that kept newer files or folders
    int exitCode = 0;   // a failed copy (3) outweighs a failed database update (4)
    for (std::size_t i = 0; i < selected.size(); ++i) {
        const TargetInfo& target = selected[i];
        const int earlier = EarlierSameFolder(folders, i);
        if (earlier >= 0) {
            ++notAgain;
            SkipTarget(RowRequest(packageFolder, target),
                       SameFolderReason(selected[static_cast<std::size_t>(earlier)].displayName));
            Print(out, Field(target.installFolder) + "\t" + Field(target.displayName) + "\t" +
                           OneLine(platform::LoadText(IDS_STATUS_SAME_FOLDER)) + "\n");
            continue;
        }
        // The copies are installed from one version of the settings: a change
        // seen before a copy stops the run there.
        std::string changed;
        if (!RunSettingsUnchanged(changed)) {
            PrintError(err, changed + "; nothing more is installed");
            return kCopyFailed;
        }
        const TargetRecord record = InstallTarget(RowRequest(packageFolder, target), owner);
        if (record.status == TargetStatus::CopyFailed || exitCode == 0)
            exitCode = record.ResultCode();
        if (record.status == TargetStatus::Installed) {
            ++installed;
            if (record.KeptFiles() > 0 || record.KeptFolders() > 0)
                ++keptCopies;
        } else if (record.status == TargetStatus::DatabaseFailed)
            ++databaseFailed;
        else
            ++copyFailed;
        Print(out, Field(target.installFolder) + "\t" + Field(target.displayName) + "\t" +
                       OneLine(RowStatus(record)) + "\n");
        int namedFailures = 0; // files and folders named on standard error
        for (const FileRecord& file : record.files) {
            if (file.result == FileResult::Kept) {
                ++kept;
                Print(out, "  kept, newer than the package's: " + Field(file.destination) + "\n");
            } else if (file.result == FileResult::Failed) {
                ++namedFailures;
                PrintError(err, file.destination + ": " + (file.error.empty() ? "not written" : file.error) +
                                    OfSimulatorData(file, target));
            } else if (file.result == FileResult::NotAttempted) {
                ++namedFailures;
                PrintError(err, file.destination + ": not attempted after an earlier failure in its folder" +
                                    OfSimulatorData(file, target));
            }
        }
        for (const FolderRecord& folder : record.folders) {
            ++namedFailures;
            PrintError(err, folder.folder + ": " + folder.error);
        }
        // The shared folder names no copy: the copy's own line says whose
        // simulator data failed (its status stays: the files are installed).
        if (record.simulator.state == StepState::Failed)
            PrintError(err, target.installFolder + " (" + target.displayName +
                                "): the simulator data was not copied" +
                                (record.simulator.why.empty() ? "" : " (" + record.simulator.why + ")"));
        if (record.status != TargetStatus::Installed) {
            // Why, unless the failed files above already say it.
            const std::string reason =
                namedFailures > 0 && record.failure.empty() && record.status == TargetStatus::CopyFailed
                    ? std::string()
                    : FailureReason(record);
            const std::vector<std::string> restore = RestoreLines(record);
            PrintError(err, target.installFolder + " (" + target.displayName +
                                "): " + OneLine(platform::LoadText(StatusText(record.status))) +
                                (reason.empty() ? "" : " (" + reason + ")") +
                                (restore.empty() ? "" : "; " + restore.front()));
            for (std::size_t line = 1; line < restore.size(); ++line)
                PrintError(err, restore[line]);
        }
        std::fflush(out);
    }
    const bool failed = copyFailed > 0 || databaseFailed > 0;
    const std::string summary = failed ? platform::LoadText(IDS_SUMMARY_ERROR)
                                : keptCopies > 0
                                    ? platform::FormatText(IDS_SUMMARY_KEPT, std::to_string(keptCopies))
                                    : platform::LoadText(IDS_SUMMARY_SUCCESS);
    Print(out, "summary: " + OneLine(summary) + " (" + std::to_string(selected.size()) + " offered, " +
                   std::to_string(installed) + " installed, " + std::to_string(copyFailed) +
                   " copy failed, " + std::to_string(databaseFailed) + " database update failed, " +
                   std::to_string(kept) + " kept as newer" +
                   (notAgain > 0 ? ", " + std::to_string(notAgain) + " not installed again" : std::string()) +
                   ")\n");
    return exitCode;
}

int RunUnattended(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
    UnattendedOptions options;
    std::string error;
    if (!ParseUnattendedOptions(argc, argv, options, error)) {
        PrintError(err, error);
        Print(err, UsageText());
        return kExitRejected;
    }

    const std::string packageFolder = InstallerFolder();
    CPackageSettings settings;
    if (!LocateInstallIni(settings, packageFolder)) {
        PrintError(err, settings.Failure().empty()
                            ? "no Install.INI in the installer's folder " + packageFolder
                            : settings.Failure());
        return kExitPackageMissing;
    }

    // A dry run writes nothing, so it neither waits for nor keeps out an
    // install of another instance.
    platform::InstanceLock lock;
    if (!options.dryRun && lock.Acquire(kInstanceName) == platform::InstanceLock::Result::AlreadyRunning) {
        PrintError(err, OneLine(platform::LoadText(IDS_ALREADY_RUNNING)));
        return kExitAlreadyRunning;
    }

    const bool logging = !options.dryRun && runlog::OpenFromEnvironment();
    if (logging)
        runlog::Start("unattended", packageFolder, PackageVersion(packageFolder), Arguments(argc, argv),
                      std::string());
    auto finish = [&](int exitCode) {
        if (logging)
            runlog::End(exitCode, exitCode == 0 ? runlog::RunResult::Succeeded : runlog::RunResult::Failed);
        return exitCode;
    };

    TargetList found;
    QuietProgress progress;
    CSearchLogger observer;
    AcquireTargets(settings, packageFolder, found, progress, logging ? &observer : nullptr);
    const TargetList offered = OfferedCopies(found);
    if (offered.empty()) {
        PrintError(err, OneLine(platform::LoadText(IDS_NO_TARGET_FOUND)));
        return finish(kExitNoCopyFound);
    }

    std::vector<std::string> missing;
    const TargetList selected = SelectCopies(offered, options.only, missing);
    if (!missing.empty()) {
        for (const std::string& folder : missing)
            PrintError(err, "--only " + folder + ": no offered copy is installed in this folder");
        Print(err, "offered copies:\n");
        for (const TargetInfo& target : offered)
            Print(err, "  " + Field(target.installFolder) + "\t" + Field(target.displayName) + "\n");
        return finish(kExitNoCopyFound);
    }

    // Who signed the package, as it was verified at start (an unsigned
    // package's output is as it always was).
    const PackageSignature& signature = RunSignature().signature;
    if (signature.state == PackageSignature::State::Verified)
        Print(out, "package signed by: " + SignerText(signature) + " (manifest SHA-256 " +
                       signature.manifestDigest + ")\n");
    if (options.rollback)
        return finish(RollBackCopies(packageFolder, selected, options, out, err));
    if (options.dryRun)
        return PrintDryRun(packageFolder, selected, options, out);
    return finish(InstallCopies(packageFolder, selected, options, out, err));
}

} // namespace

bool ParseUnattendedOptions(int argc, const char* const* argv, UnattendedOptions& options,
                            std::string& error) {
    for (int i = 2; i < argc; ++i) {
        const std::string argument = argv[i] ? argv[i] : "";
        if (argument == kOverwriteNewer) {
            options.overwriteNewer = true;
        } else if (argument == kDryRun) {
            options.dryRun = true;
        } else if (argument == kRequireSigned) {
            options.requireSigned = true;
        } else if (argument == kRollback) {
            options.rollback = true;
        } else if (argument == kOnly || StartsWith(argument, kOnlyAssign)) {
            std::string folder;
            if (argument == kOnly) {
                if (i + 1 >= argc || !argv[i + 1]) {
                    error = "--only needs a folder";
                    return false;
                }
                folder = argv[++i];
            } else {
                folder = argument.substr(std::string(kOnlyAssign).size());
            }
            if (folder.empty()) {
                error = "--only needs a folder, not an empty text";
                return false;
            }
            options.only.push_back(folder);
        } else {
            error = "unknown option for --unattended: \"" + argument + "\"";
            return false;
        }
    }
    if (options.rollback && options.overwriteNewer) {
        error = "--overwrite-newer does not go with --rollback";
        return false;
    }
    return true;
}

std::string UsageText() {
    return "Usage:\n"
           "  quarnel                     the setup dialog: pick the copies to install into\n"
           "  quarnel /pFOLDER [--require-signed]\n"
           "                              install the package tree SRC/Tavorin into FOLDER, no window\n"
           "  quarnel --unattended [--overwrite-newer] [--only FOLDER]... [--dry-run] [--require-signed]\n"
           "                              install into every copy that the dialog offers, no window\n"
           "  quarnel --rollback FOLDER   undo the last completed install into FOLDER, no window\n"
           "  quarnel --unattended --rollback [--only FOLDER]... [--dry-run]\n"
           "                              undo the last completed install of every offered copy\n"
           "  quarnel --help | -h         this text (on Windows also /? and -?)\n"
           "  quarnel --version           the installer's version and the package's\n"
           "\n"
           "Options of --unattended:\n"
           "  --overwrite-newer   replace files that are newer in a copy (by default they are kept)\n"
           "  --only FOLDER       install only into the offered copy with this install folder\n"
           "                      (repeatable; a folder that is not offered is an error)\n"
           "  --dry-run           say per copy whether it is up to date, would change (how many\n"
           "                      files) or would fail (why); write nothing\n"
           "  --require-signed    refuse a package without a signature (also with /p)\n"
           "\n"
           "Any other argument that begins with - is a usage error: this text on standard error, exit code "
           "1.\n"
           "\n"
           "Exit codes of --unattended: 0 every copy installed, 1 usage error, 3 a copy failed,\n"
           "4 a driver-database update failed (the files stay), 5 another instance is running,\n"
           "6 no copy to install (none offered, or an --only folder not offered),\n"
           "7 no Install.INI beside the installer, 8 the package signature does not verify\n"
           "(in every mode; also an unsigned package where a signature is required).\n"
           "With --dry-run: 0 every copy up to date, 2 a copy would change (none would fail),\n"
           "3 a copy would fail; 1, 5, 6, 7 and 8 as above.\n"
           "Exit codes of --rollback: 0 rolled back, 3 a rollback failed (each file not put back\n"
           "is named), 9 nothing to roll back (no completed install recorded); with --unattended\n"
           "and --dry-run, 2 a copy would be rolled back.\n"
           "QUARNEL_LOG=FILE appends a JSON line per event to FILE.\n";
}

bool IsConsoleMode(RunMode mode) {
    return mode == RunMode::Help || mode == RunMode::Version || mode == RunMode::Unattended ||
           mode == RunMode::UsageError || mode == RunMode::Rollback;
}

int RunConsoleMode(const RunChoice& choice, int argc, const char* const* argv, std::FILE* out,
                   std::FILE* err) {
    switch (choice.mode) {
    case RunMode::Help:
        Print(out, UsageText());
        return 0;
    case RunMode::Version: {
        Print(out, std::string("Quarnel ") + QUARNEL_PROGRAM_VERSION + "\n");
        const std::string packageFolder = InstallerFolder();
        CPackageSettings settings;
        if (LocateInstallIni(settings, packageFolder)) {
            std::string caption = ReadPackageCaption(settings);
            caption.erase(0, caption.find_first_not_of(' '));
            Print(out, "Package: " + Field(caption) + "\n");
        }
        return 0;
    }
    case RunMode::Unattended:
        return RunUnattended(argc, argv, out, err);
    case RunMode::Rollback: {
        const bool logging = runlog::OpenFromEnvironment();
        if (logging)
            runlog::Start("rollback", InstallerFolder(), PackageVersion(InstallerFolder()),
                          Arguments(argc, argv), choice.folder);
        const FolderOutcome outcome = RollBackFolder(InstallerFolder(), choice.folder);
        for (const std::string& line : outcome.said)
            PrintError(err, line);
        if (logging)
            runlog::End(outcome.code,
                        outcome.code == 0 ? runlog::RunResult::Succeeded : runlog::RunResult::Failed);
        return outcome.code;
    }
    case RunMode::UsageError:
        PrintError(err, choice.why);
        Print(err, UsageText());
        return kExitRejected;
    default:
        return kExitRejected;
    }
}
