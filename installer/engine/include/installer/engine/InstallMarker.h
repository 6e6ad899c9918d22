// The marker of a successful /p install, "Protocol/ProtocolInstaller.txt" in
// the install folder: only a run that ends well leaves one.
#pragma once

#include <string>

// The name of the folder that holds the marker.
extern const char* const kMarkerFolder;

// The marker of a successful silent install: folder, a separator unless the
// folder already ends in one, "Protocol", "ProtocolInstaller.txt".
std::string MarkerPath(const std::string& folder);

// Takes away the marker of an earlier run. True when none is left; false
// with `why` when one is there and cannot be removed (a read-only folder, a
// folder in its place, a Protocol folder that is a link not followed) or it
// cannot be looked for (an I/O error).
bool RemoveMarker(const std::string& folder, std::string& why);

// Makes the marker anew, never through a link; false with `why`.
bool MakeMarker(const std::string& folder, std::string& why);
