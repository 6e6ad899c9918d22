// The run log's "target" lines for the copies that the searches offered or
// left out: the observer that the dialog's acquisition and the unattended
// mode hand the searches while the log is on.
#pragma once

#include "installer/discovery/SearchObserver.h"

class CSearchLogger : public ISearchObserver {
public:
    // A copy left out, with the decision's code; a copy without a source
    // folder is still offered, and OnTarget logs it.
    void OnDecision(unsigned app, const UninstallEntry& entry, SearchDecision decision) override;
    // A copy offered; one without a source folder carries that decision's code.
    void OnTarget(unsigned app, const UninstallEntry& entry, const TargetInfo& target) override;
};
