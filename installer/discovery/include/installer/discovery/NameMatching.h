// Whether an installed copy's display name belongs to an application of the
// package. Every call looks at the settings file anew; the application's
// lists are split again only when the file changed (ReadNameLists). Tokens
// must occur as they are written (case counts, no trimming).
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

// Both tests from one look at the file: NoMatch unless the search list
// matches, then Excluded when the exclude list does, else Candidate.
enum class NameMatch { NoMatch, Excluded, Candidate };
NameMatch MatchDisplayName(CPackageSettings& settings, std::uint8_t app, const std::string& displayName);
