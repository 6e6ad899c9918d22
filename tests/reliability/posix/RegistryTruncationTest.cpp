// Registry files cut off in the middle of a line, as a copy interrupted by a
// full disk or a crash leaves them: the reader shows none of the cut text as
// data, and a cut further on never loses an entry that an earlier cut showed.
#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "installer/discovery/UninstallReader.h"
#include "platform/Registry.h"
#include "support/Fixtures.h"

namespace fs = std::filesystem;

namespace {

using Values = std::map<std::string, std::string>;
using Entries = std::map<std::string, Values>; // subkey name -> values

// The Uninstall entries as the installer reads them through the registry
// service, from `file`.
Entries ReadUninstall(const std::string& file) {
    testsupport::ScopedEnv registry("QUARNEL_REGISTRY", file);
    Entries entries;
    const std::string path = CUninstallReader::kUninstallPath;
    platform::RegistryKey key;
    if (!key.OpenMachineKey(path))
        return entries;
    for (std::uint32_t i = 0;; ++i) {
        std::string name;
        const auto r = key.EnumerateSubkey(i, name);
        if (r == platform::RegistryKey::EnumResult::NoMoreItems)
            break;
        if (r != platform::RegistryKey::EnumResult::Ok)
            continue;
        Values& values = entries[name];
        platform::RegistryKey sub;
        if (!sub.OpenMachineKey(path + "\\" + name))
            continue;
        for (const char* value : {"DisplayName", "DisplayVersion", "InstallLocation"}) {
            char buffer[4096];
            std::uint32_t size = sizeof buffer;
            if (sub.QueryValue(value, buffer, size))
                values[value] = std::string(buffer, size);
        }
    }
    return entries;
}

} // namespace

TEST(RegistryTruncation, CutFilesShowOnlyWholeDataAndLoseNothingShownBefore) {
    testsupport::TempFolder work;
    int files = 0;
    for (const auto& item : fs::directory_iterator(QUARNEL_TEST_DATA "/registry")) {
        if (item.path().extension() != ".reg")
            continue;
        ++files;
        SCOPED_TRACE(item.path().filename().string());
        const std::string bytes = testsupport::ReadFile(item.path().string()).value();
        const Entries whole = ReadUninstall(item.path().string());
        ASSERT_FALSE(whole.empty());

        // One cut in the middle of every line, at an odd offset as well in
        // UTF-16 files.
        std::set<std::size_t> cuts;
        for (std::size_t start = 0; start < bytes.size();) {
            std::size_t end = bytes.find('\n', start);
            if (end == std::string::npos)
                end = bytes.size();
            cuts.insert(start + (end - start) / 2);
            cuts.insert(start + (end - start) / 2 + 1);
            start = end + 1;
        }

        std::set<std::string> shownBefore;
        for (std::size_t cut : cuts) {
            if (cut >= bytes.size())
                continue;
            SCOPED_TRACE("cut at byte " + std::to_string(cut));
            const std::string file =
                work / ("cut-" + std::to_string(files) + "-" + std::to_string(cut) + ".reg");
            testsupport::WriteFile(file, bytes.substr(0, cut));

            const Entries shown = ReadUninstall(file);
            for (const auto& [name, values] : shown) {
                ASSERT_TRUE(whole.count(name)) << "a subkey the whole file does not have: " << name;
                const Values& wholeValues = whole.at(name);
                for (const auto& [value, data] : values) {
                    const auto found = wholeValues.find(value);
                    EXPECT_TRUE(found != wholeValues.end() && found->second == data)
                        << name << " / " << value << " reads as \"" << data << "\"";
                }
            }
            for (const std::string& name : shownBefore)
                EXPECT_TRUE(shown.count(name)) << name << " was lost by a later cut";
            for (const auto& entry : shown)
                shownBefore.insert(entry.first);
            fs::remove(file);
        }
    }
    EXPECT_GE(files, 3);
}
