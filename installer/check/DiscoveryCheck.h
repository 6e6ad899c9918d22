// The installer's discovery run for quarnel-check: the real searches over
// the registry the installer reads, with an observer that records why each
// installed copy was or was not offered.
#pragma once

#include <string>

#include "CheckReport.h"

// Fills report.targets (the installer's list, in its order, with file
// counts as the setup dialog makes them) and report.dropped. `packageFolder`
// ends in a separator and holds Install.INI.
void CheckDiscovery(const std::string& packageFolder, CheckReport& report);

// Gives each offered copy of report.targets the installer's verdict
// (CheckTarget::failure): an error for a copy that the install operation
// refuses, a warning for one whose install folder an earlier copy has.
void JudgeTargets(const std::string& packageFolder, CheckReport& report);
