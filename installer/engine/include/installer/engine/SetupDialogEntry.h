// The setup dialog as start-up opens it. Start-up knows no dialog class: the
// user interface, linked whole into the program, provides its entry here
// when the program starts, and dialog mode calls what was provided.
#pragma once

#include <cstdint>
#include <string>

// How the setup dialog ended.
struct SetupDialogEnd {
    enum class Way {
        Ok,        // closed with IDOK: `resultCode` is the last install run's outcome
        Cancelled, // closed with IDCANCEL
        NotShown,  // it could not be made, or no input can reach it (the window
                   // layer has said why on standard error)
        Other,     // any other result of its modal loop
    };
    Way way = Way::Other;
    std::int32_t resultCode = 0;
};

// What start-up found of the package's signature (installer/signing); the
// dialog shows its signer. Named here only, so the engine needs no signing.
struct PackageSignature;

// Shows the setup dialog of the package in `packageFolder` modally, with
// the signature that start-up verified.
using SetupDialogEntry = SetupDialogEnd (*)(const std::string& packageFolder,
                                            const PackageSignature& signature);

// Makes `entry` the setup dialog; returns true, for a static initializer.
bool ProvideSetupDialog(SetupDialogEntry entry);

// The entry provided; null when no user interface is linked.
SetupDialogEntry ProvidedSetupDialog();
