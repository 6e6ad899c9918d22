// Writing JSON texts: the run log and the check tool's report.
#pragma once

#include <string>

// `text` as a JSON string, quotes included. Valid UTF-8 passes through;
// control characters, quotes and backslashes are escaped; any other byte (a
// Shift-JIS name under code page 932) becomes \u00XX, one per byte, so the
// result is always valid JSON and the bytes can be recovered.
std::string JsonString(const std::string& text);
