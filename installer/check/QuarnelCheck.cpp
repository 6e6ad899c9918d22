/*
 * Runs the quarnel-check command line and turns its outcome into an exit code. RunCheck hands
 * --new-package to MakeNewPackage; otherwise it reads the options, checks the package files, the
 * installed copies and the signature into one CheckReport, and sorts the problems. A plain run
 * then prints the report. With --sign, package errors stop the run before anything is signed;
 * otherwise the package is signed and the new signature is verified before the report is printed.
 * Reports go to `out` and messages about the run itself to `err`, so that JSON output can be read
 * by a program.
 */
#include "installer/check/QuarnelCheck.h"

#include <algorithm>
#include <utility>

#include "CheckReport.h"
#include "DiscoveryCheck.h"
#include "PackageCheck.h"
#include "installer/engine/PackageTree.h"
#include "installer/package/SettingsFiles.h"
#include "installer/signing/PackageSignature.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/ProcessInfo.h"

namespace {

// Printed to `out` for --help and to `err` after a command line mistake. The exit codes listed
// here are a promise to scripts and must agree with the kCheck constants that RunCheck returns.
const char kUsage[] =
    "usage: quarnel-check [--json] [--] [PACKAGE_FOLDER]\n"
    "       quarnel-check --sign --pkcs12 FILE --password-file FILE [--json] [--] [PACKAGE_FOLDER]\n"
    "       quarnel-check --new-package FOLDER\n"
    "       quarnel-check --help | --version\n"
    "Checks the package in PACKAGE_FOLDER (default: the current folder) and shows which\n"
    "installed copies the installer would offer, and who signed it. --json writes the report\n"
    "as one JSON line; -- ends the options (for a folder whose name starts with '-').\n"
    "--sign then writes the signed manifest (Quarnel.manifest and Quarnel.manifest.p7s) with\n"
    "the PKCS#12 certificate, whose password is the first line of the password file; a\n"
    "package with errors is not signed.\n"
    "--new-package FOLDER makes FOLDER a package to start from: the installed templates,\n"
    "the installer and the driver module.\n"
    "Exit code 0: no error (warnings allowed); 1: an error was found (not signed); 2: the\n"
    "command line was not understood, or the report could not be written; 3: signing failed.\n";

// Writes `text` to `out`; false when it did not get there whole (a full
// disk, a closed pipe).
bool Write(std::ostream& out, const std::string& text) {
    out << text;
    // Without the flush, text could still sit in the buffer and a full disk would show only after
    // the exit code was chosen.
    out.flush();
    return static_cast<bool>(out);
}

// `code` is returned only once the text is out. A failed write replaces even kCheckFoundError,
// since a caller without a report cannot act on that result.
int WriteOrFail(std::ostream& out, std::ostream& err, const std::string& text, int code) {
    if (Write(out, text))
        return code;
    err << "quarnel-check: the report could not be written\n";
    return kCheckUsage;
}

// Shared by the check that adds the problem and the --sign step that removes it again by this
// code.
const char* const kSignatureFails = "signature-fails";

// The package's signature: who signed it, or a "signature-fails" error.
void CheckSignature(const std::string& folder, CheckReport& report) {
    const PackageSignature signature = VerifyPackage(folder, TrustedSignersFile());
    if (signature.state == PackageSignature::State::Failed) {
        // On the second call, after signing, the signer of the old signature may still be set.
        // RunCheck takes an empty signer as the mark that verification failed, so it must not
        // survive here.
        report.signer.clear();
        report.Error(kSignatureFails, kManifestName, std::nullopt, std::nullopt,
                     "the package signature does not verify: " + signature.why);
        return;
    }
    report.signer = SignerText(signature);
    report.manifestDigest = signature.manifestDigest;
}

} // namespace

const char* CheckVersion() {
    return QUARNEL_VERSION;
}

int RunCheck(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    // One version of the settings files and one walk of the package for
    // every check of the run.
    SettingsRun settingsRun;
    PackageWalkRun packageWalks;
    // Taken only as the whole command line. With an empty folder name or further arguments it
    // falls through to the option loop, which refuses it.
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
        // Drive and directory without the program's file name, because the templates are looked
        // for relative to that folder.
        return MakeNewPackage(parts.drive + parts.dir, arguments[1], out, err);
    }
    bool json = false;
    bool sign = false;
    std::string pkcs12;
    std::string passwordFile;
    bool options = true;
    std::string folder;
    bool haveFolder = false;
    bool skipNext = false;
    for (const std::string& argument : arguments) {
        if (skipNext) {
            skipNext = false;
            continue;
        }
        if (options && argument == "--") {
            options = false;
        } else if (options && argument == "--json") {
            json = true;
        } else if (options && argument == "--sign") {
            sign = true;
        } else if (options && (argument == "--pkcs12" || argument == "--password-file")) {
            // `argument` refers to the vector's own element, so its address tells whether it is
            // the last one and, below, where the next one lies. Looping over copies would break
            // both.
            if (&argument == &arguments.back()) {
                err << "quarnel-check: " << argument << " needs a file\n" << kUsage;
                return kCheckUsage;
            }
            (argument == "--pkcs12" ? pkcs12 : passwordFile) = *(&argument + 1);
            // The next argument is taken as the file whatever it looks like: after --pkcs12,
            // "--json" is a file name. If an option is given twice, the later file counts.
            skipNext = true;
        } else if (options && (argument == "--help" || argument == "-h")) {
            // Arguments are handled from left to right, so a mistake before --help is reported
            // instead of the help.
            return WriteOrFail(out, err, kUsage, kCheckClean);
        } else if (options && argument == "--new-package") {
            // Only as the whole command line (handled above).
            err << "quarnel-check: --new-package takes one folder and nothing else\n" << kUsage;
            return kCheckUsage;
        } else if (options && argument == "--version") {
            // A lone "-" is not an option and is taken as a folder name.
            return WriteOrFail(out, err, std::string("quarnel-check ") + CheckVersion() + "\n", kCheckClean);
        } else if (options && !argument.empty() && argument[0] == '-' && argument != "-") {
            err << "quarnel-check: unknown option " << ShownText(argument) << "\n" << kUsage;
            return kCheckUsage;
        } else if (!haveFolder && !argument.empty()) {
            folder = argument;
            haveFolder = true;
        } else {
            // An empty argument ends here too, even as the first one, instead of standing for the
            // current folder.
            err << "quarnel-check: one package folder at most\n" << kUsage;
            return kCheckUsage;
        }
    }
    // The first half refuses files without --sign and --sign without any file; the second refuses
    // --sign with only one of the two. An empty file name counts as not given.
    if (sign != (!pkcs12.empty() || !passwordFile.empty()) ||
        (sign && (pkcs12.empty() || passwordFile.empty()))) {
        err << "quarnel-check: --sign needs --pkcs12 FILE and --password-file FILE, and they need --sign\n"
            << kUsage;
        return kCheckUsage;
    }
    if (!haveFolder) {
        folder = platform::WorkingFolder();
        if (folder.empty()) {
            err << "quarnel-check: the current folder cannot be found\n";
            return kCheckUsage;
        }
    }
    // The checks append file names directly to `folder`, so it has to end in a separator.
    platform::AddTrailingSeparator(folder);
    platform::FolderListing listing;
    // Opened only to learn whether this is a folder that can be listed; no entry is read here.
    if (!listing.Open(folder)) {
        err << "quarnel-check: " << ShownText(folder) << " is not a folder\n" << kUsage;
        return kCheckUsage;
    }

    CheckReport report;
    report.package = folder;
    if (CheckPackageFiles(folder, report))
        CheckDiscovery(folder, report);
    // Gives lines to the problems that CheckDiscovery added after the first pass. It has to come
    // before the sort, which orders by line.
    AddLineNumbers(folder, report);
    CheckSignature(folder, report);
    // As a compiler lists them: by file, then by line (a file's problems
    // without a line first); problems of one line keep the checks' order.
    std::stable_sort(
        report.problems.begin(), report.problems.end(), [](const CheckProblem& a, const CheckProblem& b) {
            return std::make_pair(a.file, a.line.value_or(0)) < std::make_pair(b.file, b.line.value_or(0));
        });
    if (sign) {
        // The signature the package has now is about to be replaced: its
        // problem is not the package's.
        report.problems.erase(std::remove_if(report.problems.begin(), report.problems.end(),
                                             [](const CheckProblem& p) { return p.code == kSignatureFails; }),
                              report.problems.end());
        // What is wrong with this machine's copies (a missing install
        // folder) does not travel with the package: only the package's own
        // errors hold the signature back.
        if (report.HasPackageError()) {
            const int code =
                WriteOrFail(out, err, json ? FormatJson(report) : FormatHuman(report), kCheckFoundError);
            err << "quarnel-check: the package has errors: it was not signed\n";
            return code;
        }
        platform::Signer signer;
        std::string why;
        // When signing fails, only the reason is written, to `err`; no report goes to `out`.
        if (!SignPackage(folder, pkcs12, passwordFile, signer, why)) {
            err << "quarnel-check: the package was not signed: " << ShownText(why) << "\n";
            return kCheckSignFailed;
        }
        // Emptied first, so that the loop below, which turns errors into warnings, touches only
        // what this second signature check adds.
        report.problems.clear();
        CheckSignature(folder, report);
        if (report.signer.empty()) {
            // Signed, but this machine does not take the signer (the author's
            // machine need not trust its own certificate): a warning.
            for (CheckProblem& p : report.problems)
                p.error = false;
            // Built from the signer that SignPackage returned, so the report names who signed even
            // though verification on this machine gave no signer.
            PackageSignature made;
            made.state = PackageSignature::State::Verified;
            made.signer = signer;
            report.signer = SignerText(made);
        }
        if (!Write(out, json ? FormatJson(report) : FormatHuman(report))) {
            err << "quarnel-check: the report could not be written\n";
            return kCheckUsage;
        }
        // Left out with --json, which promises a single line of output.
        if (!json)
            out << "Signed: " << kManifestName << " and " << kSignatureName << " written\n";
        return kCheckClean;
    }
    // Unlike the test before signing, this one is not limited to the package's own errors.
    return WriteOrFail(out, err, json ? FormatJson(report) : FormatHuman(report),
                       report.HasError() ? kCheckFoundError : kCheckClean);
}
