/*
 * Sets up library search and program resources before QuarnelMain, whose dialog mode loads texts.
 */
#include "installer/resources/ProgramResources.h"
#include "installer/startup/QuarnelMain.h"
#include "platform/LibrarySearch.h"

int main(int argc, char** argv) {
    platform::RestrictDllSearch();
    quarnel::UseProgramResources();
    return QuarnelMain(argc, argv);
}
