// The package's manifest: the size and SHA-256 of every file of the package
// folder, in a text that a detached signature covers.
//
//   Quarnel-Manifest 1
//   <64 lower-case hex digits> <size in bytes> <path>
//   ...
//
// UTF-8, every line ended by a line feed alone, the paths relative to the
// package folder with '/' between names, sorted by their bytes (each once).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Crypto.h"

// The two files at the package's root; they are the only files the manifest
// does not list.
inline constexpr const char* kManifestName = "Quarnel.manifest";
inline constexpr const char* kSignatureName = "Quarnel.manifest.p7s";

struct ManifestEntry {
    std::string path;
    std::uint64_t size = 0;
    platform::Sha256Digest digest{};
};

// The manifest's text for `entries`, in any order (they are sorted here).
std::string FormatManifest(std::vector<ManifestEntry> entries);

// Reads a manifest strictly: anything but the format above (another first
// line, a carriage return, a missing last line end, upper-case hex, a size
// with a leading zero, a path with an empty, "." or ".." name, a backslash or
// a control character, the manifest or its signature listed, paths out of
// order or twice, bytes that are not UTF-8) fails with `why` naming the
// line. `entries` comes out sorted as the text is.
bool ParseManifest(const std::string& text, std::vector<ManifestEntry>& entries, std::string& why);
