// TargetList: the ordered targets, and the rules that keep it free of
// duplicates and in display-name order.
#pragma once

#include <string>
#include <vector>

#include "installer/discovery/TargetInfo.h"

// Appending copies the record in; the order is the discovery order until
// SortByDisplayName.
using TargetList = std::vector<TargetInfo>;

// True when some record's installFolder (ContainsFolder) or displayName
// (ContainsName) equals `text` byte for byte: case counts, nothing is
// trimmed, separators are not folded.
bool ContainsFolder(const std::string& text, const TargetList& targets);
bool ContainsName(const std::string& text, const TargetList& targets);

// The duplicate rule of both searches: an installed copy is skipped when its
// folder is already listed and its name is already listed, whichever
// records carry them.
bool IsDuplicateTarget(const std::string& installLocation, const std::string& displayName,
                       const TargetList& targets);

// Stable sort by displayName in strcmp order (unsigned bytes, capitals
// before small letters); equal names keep their discovery order.
void SortByDisplayName(TargetList& targets);
