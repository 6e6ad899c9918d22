/*
 * Writes each subkey straight into the machine's registry and remembers its name, so that the
 * destructor can delete it. The key is shared with other programs, hence the fixture is never
 * isolated and refuses to remove it.
 */
#include "discovery/UninstallFixture.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace testsupport {

namespace {

const char kUninstallPath[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

} // namespace

struct UninstallFixture::Impl {
    std::vector<std::string> created;
};

UninstallFixture::UninstallFixture() : impl(std::make_unique<Impl>()) {}

UninstallFixture::~UninstallFixture() {
    for (const std::string& name : impl->created) {
        std::string path = std::string(kUninstallPath) + "\\" + name;
        // Must name the same 32-bit view that the subkey was created in, or the deletion would
        // look in the 64-bit one.
        RegDeleteKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), KEY_WOW64_32KEY, 0);
    }
}

void UninstallFixture::AddSubkey(const std::string& name, const std::vector<RegistryValue>& values) {
    std::string path = std::string(kUninstallPath) + "\\" + name;
    HKEY key = nullptr;
    LONG status = RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                  KEY_ALL_ACCESS | KEY_WOW64_32KEY, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS) {
        ADD_FAILURE() << "cannot create HKLM\\" << path << " (error " << status << ")";
        return;
    }
    // Recorded before the values are written, so a subkey whose values fail is still deleted.
    impl->created.push_back(name);
    for (const RegistryValue& value : values) {
        // The size counts the terminating null, as REG_SZ requires: "1.0" is stored as 4 bytes.
        status = RegSetValueExA(key, value.name.c_str(), 0, REG_SZ,
                                reinterpret_cast<const BYTE*>(value.data.c_str()),
                                static_cast<DWORD>(value.data.size() + 1));
        if (status != ERROR_SUCCESS)
            ADD_FAILURE() << "cannot set " << value.name << " of HKLM\\" << path << " (error " << status
                          << ")";
    }
    RegCloseKey(key);
}

bool UninstallFixture::Isolated() const {
    return false;
}

bool UninstallFixture::RemoveUninstallKey() {
    return false;
}

} // namespace testsupport
