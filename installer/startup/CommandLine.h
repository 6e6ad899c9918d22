// The installer's command line: which mode a run takes.
#pragma once

#include <string>

enum class RunMode {
    Dialog,        // the setup dialog, one instance at a time
    SilentInstall, // "/p<folder>": install into one folder, no window
    Rejected,      // end at once with exit code 1
};

struct RunChoice {
    RunMode mode = RunMode::Dialog;
    std::string folder; // SilentInstall only: the text after "/p", unchanged
    std::string why;    // Rejected only: the cause, for one line on standard error
};

// Only the first argument counts. "/p<folder>" alone, or any first argument
// whose second byte is 'p' and whose first is not '/' ("-p<folder>"), selects
// SilentInstall; another first argument beginning with '/', or "/p<folder>"
// followed by more arguments, is Rejected; everything else is Dialog.
// SilentInstall with an empty folder text is Rejected as well: it would copy
// into the root of the current drive.
RunChoice ChooseRunMode(int argc, const char* const* argv);
