// The installer's command line: which mode a run takes.
#pragma once

#include <string>

enum class RunMode {
    Dialog,        // the setup dialog, one instance at a time
    SilentInstall, // "/p<folder>": install into one folder, no window
    Rejected,      // end at once with exit code 1
    // Forms that the table above gives to dialog mode and that this installer
    // takes for itself (Unattended.h): they never open a window.
    Help,       // "--help" or "-h": the usage on standard output, exit code 0
    Version,    // "--version": the program's version, exit code 0
    Unattended, // "--unattended [options]": dialog mode's install with no window
    UsageError, // an unknown option: the usage on standard error, exit code 1
    Rollback,   // "--rollback FOLDER": undo the last completed install into FOLDER, no window
};

struct RunChoice {
    RunMode mode = RunMode::Dialog;
    std::string folder; // SilentInstall: the text after "/p", unchanged; Rollback: the folder
    std::string why;    // Rejected and UsageError: the cause, for one line on standard error
};

// Only the first argument counts. "/p<folder>" alone, or any first argument
// whose second byte is 'p' and whose first is not '/' ("-p<folder>"), selects
// SilentInstall; another first argument beginning with '/', or "/p<folder>"
// followed by more arguments than "--require-signed" alone, is Rejected;
// everything else is Dialog.
// SilentInstall with an empty folder text is Rejected as well: it would copy
// into the root of the current drive.
// A first argument that is exactly "--help", "-h", "--version" or
// "--unattended" selects Help, Version or Unattended; the other arguments are
// left to the mode (Unattended.h). "--rollback" followed by exactly one
// folder selects Rollback; without one, or with more, it is a UsageError. Where the system has the custom
// ("/?" and
// "-?" on Windows) they select Help too. Any other argument that begins with
// '-' and would have chosen the dialog (first, or after a dialog-mode first
// argument) is a UsageError: a mistyped option never opens a window that
// waits for someone.
RunChoice ChooseRunMode(int argc, const char* const* argv);

// The unattended mode's options.
inline constexpr const char* kOverwriteNewer = "--overwrite-newer";
inline constexpr const char* kDryRun = "--dry-run";
inline constexpr const char* kOnly = "--only";
inline constexpr const char* kOnlyAssign = "--only=";
// After --unattended: roll back instead of installing; first: with a folder.
inline constexpr const char* kRollback = "--rollback";
// Refuses an unsigned package; after /p<folder> or --unattended.
inline constexpr const char* kRequireSigned = "--require-signed";

// The mode of a first argument that does not begin with '/' and whose second
// byte is not 'p': Help, Version, Unattended, UsageError for any other text
// that begins with '-', Dialog for everything else.
RunMode ChooseConsoleMode(const std::string& first);
