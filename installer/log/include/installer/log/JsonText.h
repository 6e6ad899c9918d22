// Writing JSON texts: the run log and the check tool's report.
#pragma once

#include <string>

// `text` as a JSON string, quotes included. Valid UTF-8 passes through;
// control characters, quotes and backslashes are escaped; any other byte (a
// Shift-JIS name under code page 932) becomes \u00XX, one per byte, so the
// result is always valid JSON and the bytes can be recovered.
std::string JsonString(const std::string& text);

// `text`, in the active code page, as UTF-8 that names its bytes exactly:
// each character that the code page maps to Unicode and back to the same
// bytes appears as itself (Shift-JIS names read as Japanese); each byte that
// does not convert appears as the four characters \xHH (upper-case hex); and
// a backslash followed by an 'x' appears as \x5C, so that "\x" always starts
// such an escape and the original bytes can be recovered.
std::string ActiveTextToUtf8(const std::string& text);

// JsonString(ActiveTextToUtf8(text)): a text of the program (a path, a name,
// a system message) in the run log.
std::string JsonActiveText(const std::string& text);
