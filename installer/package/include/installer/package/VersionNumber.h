// Version texts as comparable numbers, and the version rules of a package.
#pragma once

#include <cstdint>
#include <string>

class CPackageSettings;

// The dots of `text` removed (as strtok splits at "."), the rest read as
// strtol reads base 10, taken as an unsigned 32-bit number: "2.10.100" gives
// 210100, "1.2a.3" gives 12, "V2.10" gives 0, a value beyond 2147483647
// gives 2147483647. Texts order correctly only when they have the same
// number of parts of the same widths.
std::uint32_t VersionNumber(const std::string& text);

// True when the installed version is at least the application's
// SupportVersion (a missing SupportVersion supports every version).
bool IsSupportedVersion(CPackageSettings& settings, std::uint8_t app, const std::string& installedVersion);

// The "SRC" folder name of the first source section of the application
// whose range [SupportVerOld, SupportVerLast) holds the installed version
// (a bound of 0 is open); empty when none does.
std::string SelectSourceFolder(CPackageSettings& settings, std::uint8_t app,
                               const std::string& installedVersion);
