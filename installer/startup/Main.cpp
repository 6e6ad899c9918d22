#include "installer/startup/QuarnelMain.h"
#include "platform/LibrarySearch.h"

int main(int argc, char** argv) {
    platform::RestrictDllSearch();
    return QuarnelMain(argc, argv);
}
