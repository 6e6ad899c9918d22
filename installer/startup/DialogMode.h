// Dialog mode's window side, kept apart from start-up so that the window
// layer can take it over.
#pragma once

#include <string>

// Runs the setup dialog modally and returns the exit code for its result:
// the dialog's result code for IDOK, -1 for IDCANCEL, 1 (kExitRejected) when
// the dialog cannot be created or no input can reach it (the window layer has
// said why on standard error), 0 otherwise.
int RunDialogMode();

// Tells the user that the package's signature does not verify (`why`), before
// any list is shown.
void ShowSignatureFailure(const std::string& why);

// Tells the user that the package's settings files cannot be read (`why`),
// before any list is shown.
void ShowSettingsFailure(const std::string& why);

// Tells the user that another instance is running (string 134, caption
// string 103, error icon).
void ShowAlreadyRunning();
