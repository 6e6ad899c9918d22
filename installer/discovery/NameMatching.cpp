/*
 * Decides by substring tests whether a display name fits an application: the search list needs all
 * of its tokens, the exclude list just one.
 */
#include "installer/discovery/NameMatching.h"

#include <algorithm>
#include <vector>

#include "installer/package/PackageSettings.h"

bool TokenOccurs(const std::string& token, const std::string& displayName) {
    return displayName.find(token) != std::string::npos;
}

bool MatchesSearchStrings(CPackageSettings& settings, std::uint8_t app, const std::string& displayName) {
    std::vector<std::string> tokens;
    // The empty list needs its own exit: all_of is true for an empty range, so without it an
    // application without search tokens would match every installed copy.
    if (settings.ReadSearchStrings(app, tokens) == 0)
        return false;
    return std::all_of(tokens.begin(), tokens.end(),
                       [&](const std::string& token) { return TokenOccurs(token, displayName); });
}

bool MatchesExcludeStrings(CPackageSettings& settings, std::uint8_t app, const std::string& displayName) {
    std::vector<std::string> tokens;
    if (settings.ReadExcludeStrings(app, tokens) == 0)
        return false;
    return std::any_of(tokens.begin(), tokens.end(),
                       [&](const std::string& token) { return TokenOccurs(token, displayName); });
}
