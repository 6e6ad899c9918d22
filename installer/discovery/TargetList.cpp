/*
 * Answers membership questions about the target list by linear scans, and sorts it by name.
 */
#include "installer/discovery/TargetList.h"

#include <algorithm>
#include <cstring>

bool ContainsFolder(const std::string& text, const TargetList& targets) {
    return std::any_of(targets.begin(), targets.end(),
                       [&](const TargetInfo& target) { return target.installFolder == text; });
}

bool ContainsName(const std::string& text, const TargetList& targets) {
    return std::any_of(targets.begin(), targets.end(),
                       [&](const TargetInfo& target) { return target.displayName == text; });
}

bool IsDuplicateTarget(const std::string& installLocation, const std::string& displayName,
                       const TargetList& targets) {
    // The two matches may come from different records: with (C:\A, One) and (C:\B, Two) listed, a
    // copy (C:\A, Two) counts as a duplicate.
    return ContainsFolder(installLocation, targets) && ContainsName(displayName, targets);
}

void SortByDisplayName(TargetList& targets) {
    std::stable_sort(targets.begin(), targets.end(), [](const TargetInfo& a, const TargetInfo& b) {
        // Byte order puts "Zeta" before "alpha".
        return std::strcmp(a.displayName.c_str(), b.displayName.c_str()) < 0;
    });
}
