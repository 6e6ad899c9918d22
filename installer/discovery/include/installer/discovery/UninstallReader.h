// CUninstallReader: the reader of the Uninstall registry key below
// HKEY_LOCAL_MACHINE, the operating system's list of installed software.
// Each subkey describes one installed product by the values "DisplayName",
// "InstallLocation" and "DisplayVersion".
//
// Every key is opened for reading only, in the registry view of a 32-bit
// program (platform/Registry.h). Names and values are read into buffers of
// 1024 bytes: a longer value counts as missing, a longer subkey name is
// skipped. A subkey whose path "<Uninstall>\<name>\" does not fit in 260
// characters cannot be opened.
#pragma once

#include <string>
#include <vector>

#include "platform/Registry.h"

// One installed product, as its Uninstall subkey describes it.
struct UninstallEntry {
    std::string displayName;
    std::string installLocation; // empty when the subkey has none
    std::string displayVersion;  // empty when the subkey has none
    std::string subkey;          // the subkey's name below the Uninstall key
};

class CUninstallReader {
public:
    // The Uninstall key below HKEY_LOCAL_MACHINE.
    static const char* const kUninstallPath;

    // Enumerate needs the key open; FindByGuid opens its own subkey and works
    // either way. The destructor closes the key.
    bool Open();
    void Close();
    bool IsOpen() const { return key.IsOpen(); }

    // Appends one entry per subkey that has a DisplayName, in the registry's
    // enumeration order. `unnamed`, when given, gets the names of the subkeys
    // that were left out because they have no usable DisplayName (or cannot
    // be opened). False only when the key is not open.
    bool Enumerate(std::vector<UninstallEntry>& entries, std::vector<std::string>* unnamed = nullptr) const;

    // Fills `entry` from the subkey named `guid` (taken as it is, braces and
    // all); false, with `entry` emptied, when there is no such subkey or it
    // has no DisplayName.
    static bool FindByGuid(const std::string& guid, UninstallEntry& entry);

private:
    platform::RegistryKey key;
};
