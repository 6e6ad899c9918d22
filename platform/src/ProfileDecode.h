// Each side's decoding of a settings file's bytes for the common parse
// (ProfileParse.cpp).
#pragma once

#include <string>

namespace platform {

// The file's bytes in the active encoding: UTF-16LE or UTF-16BE after a
// byte-order mark and UTF-8 after a UTF-8 mark are converted; other bytes are
// the side's narrow text (what the active encoding lacks becomes '?').
std::string DecodeProfileBytes(const std::string& raw);

} // namespace platform
