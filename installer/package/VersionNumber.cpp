/*
 * Reduces dotted version texts to plain numbers, then compares them with a package's bounds to
 * accept an installed copy or choose its source folder.
 */
#include "installer/package/VersionNumber.h"

#include "installer/package/PackageSettings.h"
#include "platform/Text.h"

#include <algorithm>

std::uint32_t VersionNumber(const std::string& text) {
    std::string joined;
    for (const std::string& part : platform::SplitTokens(text, "."))
        joined += part;
    return static_cast<std::uint32_t>(platform::ReadDecimal(joined));
}

bool IsSupportedVersion(CPackageSettings& settings, std::uint8_t app, const std::string& installedVersion) {
    // An empty installed version reads as 0, so it passes only a bound of 0.
    return VersionNumber(installedVersion) >= settings.ReadSupportVersion(app);
}

std::string SelectSourceFolder(CPackageSettings& settings, std::uint8_t app,
                               const std::string& installedVersion) {
    // The first match wins and source numbers wrap at 256: a source past the
    // 256th repeats one that did not match.
    const unsigned count = std::min(settings.ReadSourceCount(app), CPackageSettings::kNumberCount);
    std::uint32_t installed = VersionNumber(installedVersion);
    for (unsigned m = 0; m < count; ++m) {
        std::uint8_t source = static_cast<std::uint8_t>(m);
        SourceVersionRange range = settings.ReadSourceVersionRange(app, source);
        // Bounds 200 and 300 take 299 but not 300; a last bound of 0 sets no upper limit.
        if (installed >= range.supportVerOld &&
            (range.supportVerLast == 0 || installed < range.supportVerLast)) {
            std::string folder;
            // A matching section without the folder key yields "SRC", not an empty name.
            settings.ReadSourceFolder(app, source, folder);
            return folder;
        }
    }
    return std::string();
}
