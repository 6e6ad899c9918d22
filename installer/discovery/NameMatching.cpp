/*
 * Decides whether a display name belongs to an application: all search tokens must occur in it and
 * none of the exclude tokens.
 */
#include "installer/discovery/NameMatching.h"

#include <algorithm>
#include <vector>

#include "installer/package/PackageSettings.h"

namespace {

bool AllOccur(const std::vector<std::string>& tokens, const std::string& displayName) {
    // all_of holds for an empty list, so without the first test an application with no search
    // tokens would match every installed program.
    return !tokens.empty() && std::all_of(tokens.begin(), tokens.end(), [&](const std::string& token) {
        return TokenOccurs(token, displayName);
    });
}

bool SomeOccurs(const std::vector<std::string>& tokens, const std::string& displayName) {
    return std::any_of(tokens.begin(), tokens.end(),
                       [&](const std::string& token) { return TokenOccurs(token, displayName); });
}

} // namespace

bool TokenOccurs(const std::string& token, const std::string& displayName) {
    // Case and blanks count, and the token may stand anywhere, even inside a word.
    return displayName.find(token) != std::string::npos;
}

bool MatchesSearchStrings(CPackageSettings& settings, std::uint8_t app, const std::string& displayName) {
    return AllOccur(settings.ReadNameLists(app).search, displayName);
}

bool MatchesExcludeStrings(CPackageSettings& settings, std::uint8_t app, const std::string& displayName) {
    return SomeOccurs(settings.ReadNameLists(app).exclude, displayName);
}

NameMatch MatchDisplayName(CPackageSettings& settings, std::uint8_t app, const std::string& displayName) {
    const CPackageSettings::NameLists& lists = settings.ReadNameLists(app);
    // The search list comes first. With search "Foo" and exclude "Trial", "Foo Trial" is Excluded,
    // but "Bar Trial" is NoMatch.
    if (!AllOccur(lists.search, displayName))
        return NameMatch::NoMatch;
    return SomeOccurs(lists.exclude, displayName) ? NameMatch::Excluded : NameMatch::Candidate;
}
