#include "installer/check/QuarnelCheck.h"

#include <algorithm>
#include <utility>

#include "CheckReport.h"
#include "DiscoveryCheck.h"
#include "PackageCheck.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/ProcessInfo.h"

namespace {

const char kUsage[] =
    "usage: quarnel-check [--json] [--] [PACKAGE_FOLDER]\n"
    "       quarnel-check --new-package FOLDER\n"
    "       quarnel-check --help | --version\n"
    "Checks the package in PACKAGE_FOLDER (default: the current folder) and shows which\n"
    "installed copies the installer would offer. --json writes the report as one JSON line;\n"
    "-- ends the options (for a folder whose name starts with '-').\n"
    "--new-package FOLDER makes FOLDER a package to start from: the installed templates,\n"
    "the installer and the driver module.\n"
    "Exit code 0: no error (warnings allowed); 1: an error was found; 2: the command line\n"
    "was not understood, or the report could not be written.\n";

// Writes `text` to `out`; false when it did not get there whole (a full
// disk, a closed pipe).
bool Write(std::ostream& out, const std::string& text) {
    out << text;
    out.flush();
    return static_cast<bool>(out);
}

int WriteOrFail(std::ostream& out, std::ostream& err, const std::string& text, int code) {
    if (Write(out, text))
        return code;
    err << "quarnel-check: the report could not be written\n";
    return kCheckUsage;
}

} // namespace

const char* CheckVersion() {
    return QUARNEL_VERSION;
}

int RunCheck(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    if (arguments.size() == 2 && arguments[0] == "--new-package" && !arguments[1].empty()) {
        const std::string program = platform::ExecutablePath();
        if (program.empty()) {
            err << "quarnel-check: this program's own folder cannot be found\n";
            return kCheckUsage;
        }
        platform::PathParts parts;
        if (!platform::SplitPath(program, parts)) {
            err << "quarnel-check: this program's own folder cannot be found\n";
            return kCheckUsage;
        }
        return MakeNewPackage(parts.drive + parts.dir, arguments[1], out, err);
    }
    bool json = false;
    bool options = true;
    std::string folder;
    bool haveFolder = false;
    for (const std::string& argument : arguments) {
        if (options && argument == "--") {
            options = false;
        } else if (options && argument == "--json") {
            json = true;
        } else if (options && (argument == "--help" || argument == "-h")) {
            return WriteOrFail(out, err, kUsage, kCheckClean);
        } else if (options && argument == "--new-package") {
            // Only as the whole command line (handled above).
            err << "quarnel-check: --new-package takes one folder and nothing else\n" << kUsage;
            return kCheckUsage;
        } else if (options && argument == "--version") {
            return WriteOrFail(out, err, std::string("quarnel-check ") + CheckVersion() + "\n", kCheckClean);
        } else if (options && !argument.empty() && argument[0] == '-' && argument != "-") {
            err << "quarnel-check: unknown option " << ShownText(argument) << "\n" << kUsage;
            return kCheckUsage;
        } else if (!haveFolder && !argument.empty()) {
            folder = argument;
            haveFolder = true;
        } else {
            err << "quarnel-check: one package folder at most\n" << kUsage;
            return kCheckUsage;
        }
    }
    if (!haveFolder) {
        folder = platform::WorkingFolder();
        if (folder.empty()) {
            err << "quarnel-check: the current folder cannot be found\n";
            return kCheckUsage;
        }
    }
    platform::AddTrailingSeparator(folder);
    platform::FolderListing listing;
    if (!listing.Open(folder)) {
        err << "quarnel-check: " << ShownText(folder) << " is not a folder\n" << kUsage;
        return kCheckUsage;
    }

    CheckReport report;
    report.package = folder;
    if (CheckPackageFiles(folder, report))
        CheckDiscovery(folder, report);
    AddLineNumbers(folder, report);
    // As a compiler lists them: by file, then by line (a file's problems
    // without a line first); problems of one line keep the checks' order.
    std::stable_sort(
        report.problems.begin(), report.problems.end(), [](const CheckProblem& a, const CheckProblem& b) {
            return std::make_pair(a.file, a.line.value_or(0)) < std::make_pair(b.file, b.line.value_or(0));
        });
    return WriteOrFail(out, err, json ? FormatJson(report) : FormatHuman(report),
                       report.HasError() ? kCheckFoundError : kCheckClean);
}
