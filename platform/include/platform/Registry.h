// Read-only access to HKEY_LOCAL_MACHINE.
//
// Windows: RegOpenKeyExA asking for read access only (KEY_READ) in the 32-bit view
// (KEY_WOW64_32KEY also from the 64-bit build), RegEnumKeyExA,
// RegQueryValueExA, RegCloseKey. POSIX: a registry loaded from the text file
// named by the registry variable of ProductNames.h (regedit exports,
// REGEDIT4 or version 5.00 in UTF-16LE, and Wine's system.reg); without the
// variable, or when the file cannot be read, no key can be opened. Key names
// compare without regard to case; subkeys enumerate sorted as Windows
// sorts them (by name in capitals), whatever order the file has.
// The POSIX side shows the 32-bit view too: when the file holds a key
// SOFTWARE\Wow6432Node (a 64-bit regedit export of that key, or a 64-bit Wine
// prefix's system.reg), paths below SOFTWARE are looked up below
// SOFTWARE\Wow6432Node; a file without it is taken to be the 32-bit view
// itself and is read as written.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class RegistryKey {
public:
    RegistryKey();
    ~RegistryKey(); // closes the key
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;
    RegistryKey(RegistryKey&&) noexcept;
    RegistryKey& operator=(RegistryKey&&) noexcept;

    // Opens `path` below HKEY_LOCAL_MACHINE (a trailing backslash is allowed).
    // Closes whatever this object held first.
    bool OpenMachineKey(const std::string& path);
    // Opens the subkey `name` of the open key `parent` (one name, no
    // backslash), as RegOpenKeyExA does from a parent handle: the path from
    // the root is not walked again. False when `parent` is not open or has no
    // such subkey. Closes whatever this object held first.
    bool OpenSubkey(const RegistryKey& parent, const std::string& name);
    bool IsOpen() const;
    void Close();

    enum class EnumResult { Ok, NoMoreItems, Failed };
    // The name of subkey `index`. Failed (go on with the next index) when the
    // name and its terminator do not fit in `maxLength` characters (the
    // buffer length that RegEnumKeyExA is given).
    EnumResult EnumerateSubkey(std::uint32_t index, std::string& name, std::uint32_t maxLength = 1024) const;

    // RegQueryValueExA: on entry `size` is the buffer's size in bytes; on
    // success it is the data's size (a string's terminator included, so a
    // stored empty string gives 1). A value that does not fit fails.
    bool QueryValue(const std::string& valueName, char* buffer, std::uint32_t& size) const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl;
};

} // namespace platform
