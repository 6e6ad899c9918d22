// The POSIX side of the shared registry cases: the exported files, read
// through QUARNEL_REGISTRY, in the code page the case names.
#include "platform/posix/CodePage.h"
#include <cerrno>

#include "../RegistryTestTable.h"
#include "platform/Text.h"
#include "support/Fixtures.h"

namespace registrytest {

std::vector<SourceCase> SourceCases() {
    return {
        // regedit /E of SOFTWARE\Wow6432Node\...\Uninstall: UTF-16LE, 64-bit paths
        {"RegeditExportOfWow6432Node", "uninstall-wow64.reg", 0},
        {"RegeditExportOfWow6432NodeInShiftJis", "uninstall-wow64.reg", 932},
        // reg export /reg:32: UTF-16LE, paths of the 32-bit view itself
        {"RegExportOf32BitView", "uninstall-reg32.reg", 0},
        // a piece of a 64-bit prefix's system.reg
        {"WineSystemReg", "system-piece.reg", 0},
        {"WineSystemRegInShiftJis", "system-piece.reg", 932},
        // REGEDIT4 of a Japanese system: Shift-JIS bytes
        {"Regedit4InShiftJis", "uninstall-regedit4.reg", 932},
        // the same file read in a UTF-8 locale: converted from code page 932
        {"Regedit4InShiftJisReadAsUtf8", "uninstall-regedit4.reg", 65001},
    };
}

namespace {

void SetRegistryFile(const std::optional<std::string>& path) {
    testsupport::SetEnvironment("QUARNEL_REGISTRY", path);
}

} // namespace

UninstallSource::UninstallSource(const SourceCase& source) : source(source) {
    platform::SetActiveCodePage(source.codePage);
    SetRegistryFile(std::string(QUARNEL_TEST_DATA) + "/registry/" + source.file);
}

UninstallSource::~UninstallSource() {
    SetRegistryFile(std::nullopt);
    platform::SetActiveCodePage(0);
}

RegistryFileSource::RegistryFileSource(const std::string& file, const std::vector<std::string>& uninstallKeys)
    : keys(uninstallKeys) {
    SetRegistryFile(std::string(QUARNEL_TEST_DATA) + "/registry/" + file);
}

RegistryFileSource::~RegistryFileSource() {
    SetRegistryFile(std::nullopt);
}

std::string ToActiveEncoding(const std::string& utf8) {
    if (platform::ActiveCodePage() != 932)
        return utf8;
    return platform::codepage::Convert(utf8, platform::codepage::kUtf8, platform::codepage::kShiftJis);
}

} // namespace registrytest
