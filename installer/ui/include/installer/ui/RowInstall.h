// What the dialog's install of one row asks of the install operation, and the
// Status text of its outcome. The unattended mode installs every offered copy
// the same way, so it uses the same two.
#pragma once

#include <string>

#include "installer/discovery/TargetInfo.h"
#include "installer/engine/InstallTarget.h"

// A row's install: its package tree by the copy rules, with questions, then
// the simulator data and, when the target asks for it, the driver database.
// The package's own PlcInfo.xml is never copied: the host's tool rebuilds the
// database instead.
InstallRequest RowRequest(const std::string& exeFolder, const TargetInfo& target);

// The string id of the Status column's text for an outcome.
unsigned StatusText(TargetStatus status);

// The Status column's text for a row's record: StatusText's, except for an
// installed row that kept newer folders (the new driver is not installed)
// or newer files (completed, so many kept).
std::string RowStatus(const TargetRecord& record);

// Why a row failed, for its tip (string 163 with the first failure as the
// log records it); empty for an installed row.
std::string RowReason(const TargetRecord& record);
