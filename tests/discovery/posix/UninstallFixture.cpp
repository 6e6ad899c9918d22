/*
 * Keeps the subkeys in memory and, after each change, writes the whole registry out as a new file
 * and points QUARNEL_REGISTRY at it. The constructor publishes once, so a new fixture already has
 * an Uninstall key without subkeys.
 */
#include "discovery/UninstallFixture.h"

#include "support/Fixtures.h"

namespace testsupport {

namespace {

const char kUninstallKey[] = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// Puts a backslash before each backslash and quote, as the format requires: C:\Editor is written
// as "C:\\Editor".
std::string Quoted(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

} // namespace

struct UninstallFixture::Impl {
    TempFolder folder;
    std::vector<std::pair<std::string, std::vector<RegistryValue>>> subkeys;
    bool keyRemoved = false;
    unsigned files = 0;
    // Declared after the folder and so destroyed before it: the variable is let go while the file
    // it names still exists.
    std::unique_ptr<ScopedEnv> registry;

    // Every change goes to a new file, so no reader can mistake it for the
    // one it has already parsed.
    void Publish() {
        std::string text = "REGEDIT4\n\n";
        if (!keyRemoved) {
            text += std::string("[") + kUninstallKey + "]\n\n";
            for (const auto& subkey : subkeys) {
                text += std::string("[") + kUninstallKey + "\\" + subkey.first + "]\n";
                for (const RegistryValue& value : subkey.second)
                    text += Quoted(value.name) + "=" + Quoted(value.data) + "\n";
                text += "\n";
            }
        } else {
            // The file still has a key, but only an ancestor of Uninstall, so the subkeys
            // collected so far are left out too.
            text += "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft]\n\n";
        }
        std::string path = folder / ("registry-" + std::to_string(++files) + ".reg");
        WriteFile(path, text);
        // Ends the old setting first; assignment alone would construct the new one before
        // destroying the old.
        registry.reset();
        registry = std::make_unique<ScopedEnv>("QUARNEL_REGISTRY", path);
    }
};

UninstallFixture::UninstallFixture() : impl(std::make_unique<Impl>()) {
    impl->Publish();
}

UninstallFixture::~UninstallFixture() = default;

void UninstallFixture::AddSubkey(const std::string& name, const std::vector<RegistryValue>& values) {
    impl->subkeys.emplace_back(name, values);
    impl->Publish();
}

bool UninstallFixture::Isolated() const {
    return true;
}

bool UninstallFixture::RemoveUninstallKey() {
    impl->keyRemoved = true;
    impl->Publish();
    return true;
}

} // namespace testsupport
