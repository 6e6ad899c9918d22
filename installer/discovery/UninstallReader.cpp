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

// Reads the Uninstall subkey `name` into `entry`: false, with `entry`
// emptied, when it cannot be opened or has no usable DisplayName. The subkey
// is closed either way.
bool ReadSubkey(const std::string& name, UninstallEntry& entry) {
    entry = UninstallEntry();
    const std::string path = std::string(CUninstallReader::kUninstallPath) + "\\" + name + "\\";
    if (path.size() > platform::kMaxPath)
        return false;
    platform::RegistryKey subkey;
    if (!subkey.OpenMachineKey(path))
        return false;
    if (!QueryText(subkey, "DisplayName", entry.displayName)) {
        entry = UninstallEntry();
        return false;
    }
    entry.subkey = name;
    QueryText(subkey, "InstallLocation", entry.installLocation);
    QueryText(subkey, "DisplayVersion", entry.displayVersion);
    return true;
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
        UninstallEntry entry;
        if (ReadSubkey(name, entry))
            entries.push_back(std::move(entry));
        else if (unnamed)
            unnamed->push_back(name);
    }
    return true;
}

bool CUninstallReader::FindByGuid(const std::string& guid, UninstallEntry& entry) {
    return ReadSubkey(guid, entry);
}
