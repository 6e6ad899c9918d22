/*
 * Writes the search's decisions to the run log, one line for each.
 */
#include "installer/discovery/SearchLogger.h"

#include "installer/log/RunLog.h"

void CSearchLogger::OnDecision(unsigned, const UninstallEntry& entry, SearchDecision decision) {
    // A copy without a source folder is still a target, and OnTarget has already logged it with
    // that code, so logging it here would give two lines.
    if (decision != SearchDecision::NoSourceFolder)
        runlog::Target(entry.displayName, entry.installLocation, false, SearchDecisionCode(decision));
}

void CSearchLogger::OnTarget(unsigned, const UninstallEntry& entry, const TargetInfo& target) {
    runlog::Target(entry.displayName, entry.installLocation, true,
                   target.sourceFolder.empty() ? SearchDecisionCode(SearchDecision::NoSourceFolder)
                                               : nullptr);
}
