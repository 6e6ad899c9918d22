#include "installer/discovery/UninstallReader.h"

#include <cstdint>
#include <cstring>

#include "platform/Paths.h"

namespace {

// Names and values go into buffers of 1024.
constexpr std::uint32_t kBufferSize = 1024;

// One value of an open subkey; false when it is missing, does not fit in
// 1024 bytes or is empty (size 0). A stored empty string (size 1) is present.
bool QueryText(const platform::RegistryKey& key, const char* name, std::string& text) {
    char buffer[kBufferSize] = {};
    std::uint32_t size = kBufferSize;
    if (!key.QueryValue(name, buffer, size) || size == 0)
        return false;
    // Data without a terminator must not run past the buffer.
    text.assign(buffer, strnlen(buffer, sizeof buffer));
    return true;
}

// Reads the values of the open Uninstall subkey `name` into `entry`: false,
// with `entry` emptied, when it has no usable DisplayName.
bool ReadEntry(const platform::RegistryKey& subkey, const std::string& name, UninstallEntry& entry) {
    if (!QueryText(subkey, "DisplayName", entry.displayName)) {
        entry = UninstallEntry();
        return false;
    }
    entry.subkey = name;
    QueryText(subkey, "InstallLocation", entry.installLocation);
    QueryText(subkey, "DisplayVersion", entry.displayVersion);
    return true;
}

// Whether the subkey's path "<Uninstall>\<name>\" fits in a path buffer.
bool PathFits(const std::string& name) {
    return std::strlen(CUninstallReader::kUninstallPath) + name.size() + 2 <= platform::kMaxPath;
}

} // namespace

const char* const CUninstallReader::kUninstallPath =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

bool CUninstallReader::Open() {
    return key.OpenMachineKey(kUninstallPath);
}

void CUninstallReader::Close() {
    key.Close();
}

bool CUninstallReader::Enumerate(std::vector<UninstallEntry>& entries,
                                 std::vector<std::string>* unnamed) const {
    if (!key.IsOpen())
        return false;
    std::string name;
    for (std::uint32_t index = 0;; ++index) {
        const platform::RegistryKey::EnumResult result = key.EnumerateSubkey(index, name, kBufferSize);
        if (result == platform::RegistryKey::EnumResult::NoMoreItems)
            break;
        if (result == platform::RegistryKey::EnumResult::Failed)
            continue;
        // Opened from the Uninstall key itself, not from the root again.
        UninstallEntry entry;
        platform::RegistryKey subkey;
        if (PathFits(name) && subkey.OpenSubkey(key, name) && ReadEntry(subkey, name, entry))
            entries.push_back(std::move(entry));
        else if (unnamed)
            unnamed->push_back(name);
    }
    return true;
}

bool CUninstallReader::FindByGuid(const std::string& guid, UninstallEntry& entry) {
    // The GUID is taken as written, so it is looked up as a path from the
    // root, whatever it holds.
    entry = UninstallEntry();
    if (!PathFits(guid))
        return false;
    platform::RegistryKey subkey;
    if (!subkey.OpenMachineKey(std::string(CUninstallReader::kUninstallPath) + "\\" + guid + "\\"))
        return false;
    return ReadEntry(subkey, guid, entry);
}
