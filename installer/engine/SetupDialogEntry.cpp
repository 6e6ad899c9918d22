/*
 * Holds one setup dialog entry point, null until ProvideSetupDialog stores one; a later call
 * replaces it.
 */
#include "installer/engine/SetupDialogEntry.h"

namespace {

SetupDialogEntry& Provided() {
    static SetupDialogEntry entry = nullptr;
    return entry;
}

} // namespace

bool ProvideSetupDialog(SetupDialogEntry entry) {
    Provided() = entry;
    return true;
}

SetupDialogEntry ProvidedSetupDialog() {
    return Provided();
}
