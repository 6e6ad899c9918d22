// Where a program's DLLs come from.
#pragma once

namespace platform {

// The first act of every program's main(), before anything can load a DLL
// by name: from then on such a DLL comes from the system folder alone, never
// from the program's own folder (the folder a package was unpacked into,
// which its user can write), the working folder or PATH. DLLs named by a full
// path (a driver module) load from that path. Windows:
// SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32), which needs
// Windows 8, or 7 with update KB2533623. POSIX: nothing to do; the dynamic
// loader does not search the program's folder. With this one flag the
// Windows call cannot fail; a system without it cannot start the program.
//
// The programs import nothing at load time from outside Windows' known DLLs
// (which always come from the system folder), so nothing is searched before
// this call.
void RestrictDllSearch();

} // namespace platform
