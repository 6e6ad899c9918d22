// Paths between the narrow texts of the system's interfaces and the wide
// ones of the calls that take names in UTF-8.
#pragma once

#include <string>

namespace platform {

// A text in the active code page (a package folder) as UTF-16.
std::wstring WideFromActive(const std::string& text);

// A UTF-8 relative path with '/' between its names as a UTF-16 one with '\'.
std::wstring WidePathFromUtf8(const std::string& relative);

std::string Utf8FromWide(const std::wstring& text);

} // namespace platform
