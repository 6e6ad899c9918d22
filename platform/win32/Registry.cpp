#include "platform/Registry.h"

#include <windows.h>

namespace platform {

struct RegistryKey::Impl {
    HKEY key = nullptr;
    ~Impl() {
        if (key)
            RegCloseKey(key);
    }
};

RegistryKey::RegistryKey() = default;
RegistryKey::~RegistryKey() = default;
RegistryKey::RegistryKey(RegistryKey&&) noexcept = default;
RegistryKey& RegistryKey::operator=(RegistryKey&&) noexcept = default;

bool RegistryKey::OpenMachineKey(const std::string& path) {
    // The old key goes first, so a failed open leaves the object closed.
    Close();
    HKEY key = nullptr;
    // Read access only: no caller writes. The 32-bit view: what the installer
    // reads is what a 32-bit program sees, also when this build is a 64-bit one.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | KEY_WOW64_32KEY, &key) != ERROR_SUCCESS)
        return false;
    impl = std::make_unique<Impl>();
    impl->key = key;
    return true;
}

bool RegistryKey::OpenSubkey(const RegistryKey& parent, const std::string& name) {
    if (&parent == this)
        return false;
    Close();
    if (!parent.impl || name.empty())
        return false;
    HKEY key = nullptr;
    if (RegOpenKeyExA(parent.impl->key, name.c_str(), 0, KEY_READ | KEY_WOW64_32KEY, &key) != ERROR_SUCCESS)
        return false;
    impl = std::make_unique<Impl>();
    impl->key = key;
    return true;
}

bool RegistryKey::IsOpen() const {
    return impl != nullptr;
}

void RegistryKey::Close() {
    impl.reset();
}

RegistryKey::EnumResult RegistryKey::EnumerateSubkey(std::uint32_t index, std::string& name,
                                                     std::uint32_t maxLength) const {
    if (!impl || maxLength == 0)
        return EnumResult::Failed;
    std::string buffer(maxLength, '\0');
    // Goes in as the room including the terminator and comes back as the name's length without it.
    // With maxLength 8, a name of 7 characters fits; one of 8 gives ERROR_MORE_DATA and so Failed.
    DWORD length = maxLength;
    LONG status = RegEnumKeyExA(impl->key, index, &buffer[0], &length, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS)
        return EnumResult::NoMoreItems;
    if (status != ERROR_SUCCESS)
        return EnumResult::Failed;
    name.assign(buffer.data(), length);
    return EnumResult::Ok;
}

bool RegistryKey::QueryValue(const std::string& valueName, char* buffer, std::uint32_t& size) const {
    if (!impl)
        return false;
    DWORD length = size;
    LONG status = RegQueryValueExA(impl->key, valueName.c_str(), nullptr, nullptr,
                                   reinterpret_cast<BYTE*>(buffer), &length);
    // Set on failure too: with ERROR_MORE_DATA it is the size the value needs. On success it
    // counts the bytes stored, which need not end in a null.
    size = length;
    return status == ERROR_SUCCESS;
}

} // namespace platform
