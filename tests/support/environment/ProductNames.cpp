// Linked into every test program: before anything runs, the platform gets
// the names that the installer hands it at start-up (UseProgramResources), so
// that the platform's own tests, which link nothing of the installer, see the
// same environment variables, folders and file names as the program (a
// resources test holds the two to the same names).
#include "support/ProductNames.h"

namespace testsupport {

platform::ProductNames ProgramNames() {
    platform::ProductNames names;
    names.name = "quarnel";
    names.registryVariable = "QUARNEL_REGISTRY";
    names.commonDocumentsVariable = "QUARNEL_COMMON_DOCUMENTS";
    names.commonAppDataVariable = "QUARNEL_COMMON_APPDATA";
    names.commonFoldersRoot = "/srv/quarnel";
    return names;
}

} // namespace testsupport

namespace {

bool HandOver() {
    platform::UseProductNames(testsupport::ProgramNames());
    return true;
}

[[maybe_unused]] const bool kHandedOver = HandOver();

} // namespace
