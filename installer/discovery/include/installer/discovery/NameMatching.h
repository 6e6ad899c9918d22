// Whether an installed copy's display name belongs to an application of the
// package. The application's lists are read from the settings file at every
// call; tokens must occur as they are written (case counts, no trimming).
#pragma once

#include <cstdint>
#include <string>

class CPackageSettings;

// The test both lists apply to each of their tokens: `token` occurs somewhere
// in `displayName`.
bool TokenOccurs(const std::string& token, const std::string& displayName);

// True when the application's search list is not empty and every token
// occurs somewhere in `displayName`.
bool MatchesSearchStrings(CPackageSettings& settings, std::uint8_t app, const std::string& displayName);

// True when some token of the application's exclude list occurs in
// `displayName`; an empty list excludes nothing.
bool MatchesExcludeStrings(CPackageSettings& settings, std::uint8_t app, const std::string& displayName);
