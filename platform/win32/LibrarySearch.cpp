/*
 * Limits the process's default DLL search to the System32 folder.
 */
#include "platform/LibrarySearch.h"

#include <windows.h>

namespace platform {

void RestrictDllSearch() {
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

} // namespace platform
