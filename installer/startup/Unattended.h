// The installer's console forms: "--help" / "-h", "--version" and
// "--unattended". Their first arguments are forms that the command-line table
// gives to dialog mode; the installer takes them for itself so that none of
// them opens a window.
//
// "--unattended" is dialog mode's work without the dialog: the same
// single-instance guard, the same discovery, and the same install of every
// offered copy (the version's package tree, simulator data, driver-database
// update) through the one install operation. It prints one line per copy on
// standard output and a summary; errors go to standard error.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "CommandLine.h"

// Exit codes of the unattended mode beside the others (QuarnelMain.h):
// 0 every offered copy installed, 1 a usage error, 3 a copy failed, 4 a
// driver-database update failed (the files stay), 5 another instance runs.
constexpr int kExitNoCopyFound = 6;    // nothing offered, or an --only folder not offered
constexpr int kExitPackageMissing = 7; // no Install.INI beside the installer
// --dry-run: a copy would change (and none would fail); 0 means nothing to
// do, 3 (kCopyFailed) that a copy would fail.
constexpr int kExitDryRunWouldChange = 2;

struct UnattendedOptions {
    bool overwriteNewer = false;   // Yes to the questions about newer files
    bool dryRun = false;           // the verdict per copy, nothing written
    std::vector<std::string> only; // install only the offered copies in these folders
    bool requireSigned = false;    // refuse an unsigned package (checked at start, SignatureGate.h)
    bool rollback = false;         // undo the last completed install of each copy instead
};

// Reads the options after "--unattended" (argv[2] on): "--overwrite-newer",
// "--dry-run", "--require-signed", "--rollback" (not with --overwrite-newer), "--only FOLDER" and
// "--only=FOLDER" (repeatable). False, with `error` saying what is wrong, for an unknown option, a missing or
// empty folder, or "--help" among them.
bool ParseUnattendedOptions(int argc, const char* const* argv, UnattendedOptions& options,
                            std::string& error);

// The usage text, ending in a newline.
std::string UsageText();

// Runs a console form chosen by ChooseRunMode (Help, Version, Unattended,
// UsageError) and returns the exit code. Output goes to `out`, errors and
// the usage after a usage error (`choice.why` first) to `err`.
int RunConsoleMode(const RunChoice& choice, int argc, const char* const* argv, std::FILE* out = stdout,
                   std::FILE* err = stderr);

// True for the modes that RunConsoleMode runs: the console they write to
// stays visible.
bool IsConsoleMode(RunMode mode);
