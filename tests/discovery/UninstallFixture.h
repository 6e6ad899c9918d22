// Installed copies for a test, in the registry that the installer reads.
//
// POSIX: a registry file (REGEDIT4) in a temporary folder, named by
// QUARNEL_REGISTRY for the life of the fixture; its Uninstall key holds only
// this fixture's subkeys. Windows: subkeys written below HKEY_LOCAL_MACHINE's
// Uninstall key in the 32-bit view, deleted again by the destructor; other
// programs' subkeys are listed there as well, so tests pick out their own
// by Tag().
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace testsupport {

struct RegistryValue {
    std::string name;
    std::string data; // written as a string value
};

// The values of an Uninstall subkey; a missing field writes no value.
inline std::vector<RegistryValue> UninstallValues(std::optional<std::string> displayName,
                                                  std::optional<std::string> installLocation = std::nullopt,
                                                  std::optional<std::string> displayVersion = std::nullopt) {
    std::vector<RegistryValue> values;
    if (displayName)
        values.push_back({"DisplayName", *displayName});
    if (installLocation)
        values.push_back({"InstallLocation", *installLocation});
    if (displayVersion)
        values.push_back({"DisplayVersion", *displayVersion});
    return values;
}

class UninstallFixture {
public:
    UninstallFixture();
    ~UninstallFixture();
    UninstallFixture(const UninstallFixture&) = delete;
    UninstallFixture& operator=(const UninstallFixture&) = delete;

    // A word unique to this fixture, to put into display names and search
    // strings.
    const std::string& Tag() const { return tag; }

    // Adds a subkey named after the tag and a running number, so subkeys
    // enumerate in the order they were added; returns its name.
    std::string Add(const std::vector<RegistryValue>& values) {
        char number[16];
        std::snprintf(number, sizeof number, "-%04u", static_cast<unsigned>(++added));
        std::string name = tag + number;
        AddSubkey(name, values);
        return name;
    }

    // Adds a subkey of the given name.
    void AddSubkey(const std::string& name, const std::vector<RegistryValue>& values);

    // A GUID in braces, unique to this fixture.
    std::string NewGuid() {
        std::uniform_int_distribution<unsigned> hex(0, 15);
        std::string guid = "{";
        for (char shape : std::string("xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx"))
            guid += shape == '-' ? '-' : "0123456789ABCDEF"[hex(random)];
        return guid + "}";
    }

    // True when the Uninstall key holds this fixture's subkeys and nothing
    // else (the POSIX registry file).
    bool Isolated() const;

    // Makes the Uninstall key impossible to open; false where this cannot be
    // done (the Windows registry always has the key).
    bool RemoveUninstallKey();

    struct Impl;

private:
    static std::string MakeTag(std::mt19937& random) {
        char text[16];
        std::snprintf(text, sizeof text, "Q%09u", static_cast<unsigned>(random() % 1000000000u));
        return text;
    }

    std::mt19937 random{std::random_device{}()};
    std::string tag = MakeTag(random);
    unsigned added = 0;
    std::unique_ptr<Impl> impl;
};

} // namespace testsupport
