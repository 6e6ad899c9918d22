// Loads a driver module by path and finds its exports by name: dlopen on
// POSIX, LoadLibraryA on Windows. Shared by iodhost and the tests.
#pragma once

#include <string>

// The first act of a host's main(): DLLs loaded by name come from the system
// folder alone, never from the host's own folder or the working folder, which
// ordinary users may be able to write (Windows:
// SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32)); a module is then
// loaded by its full path. POSIX: nothing to do. The host keeps its own copy
// of this rule, as it shares no code with the installer.
void RestrictLibrarySearch();

class ModuleLoader {
public:
    ModuleLoader() = default;
    // Unloads the module; every address found through it becomes invalid.
    ~ModuleLoader();
    ModuleLoader(const ModuleLoader&) = delete;
    ModuleLoader& operator=(const ModuleLoader&) = delete;

    // Loads the module at `path` (a path in the platform's own form; on
    // Windows a relative one is made full first, so it is never searched
    // for). False
    // when it cannot be loaded; Error() then says why. Unloads any module
    // loaded before.
    bool Load(const std::string& path);
    // The address of the exported function or data `name`, or null when the
    // module does not export it (or none is loaded).
    void* Find(const std::string& name) const;
    const std::string& Error() const { return error; }

private:
    void Unload();

    void* handle = nullptr;
    std::string error;
};
