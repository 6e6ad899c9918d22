// Special folders and opening web addresses.
#pragma once

#include <string>

namespace platform {

enum class SpecialFolder { CommonDocuments, CommonAppData };

// Windows: SHGetSpecialFolderPathA(NULL, ..., CSIDL_COMMON_DOCUMENTS or
// CSIDL_COMMON_APPDATA, FALSE). POSIX: QUARNEL_COMMON_DOCUMENTS or
// QUARNEL_COMMON_APPDATA when set (set and empty: there is none), else
// /srv/quarnel/documents and /srv/quarnel/appdata. No trailing separator.
// Empty when there is none.
std::string SpecialFolderPath(SpecialFolder folder);

// Opens `address` in the user's browser with the show command `show`
// (a ShowWindow code). Windows: ShellExecuteA "open", then the registered
// ".htm" browser command. POSIX: xdg-open, then $BROWSER (split by the
// Windows command-line rules; "%s" in an argument is the address, else the
// address is appended), each started without a shell. Returns a value above
// 32 on success, as ShellExecuteA and WinExec do.
int OpenAddress(const std::string& address, int show);

// The fallback command: `registered` cut at "\"%1\"" (searched with
// double-byte awareness) or, failing that, at a bare "%1", then a blank and
// the address in double quotes. An address holding a double quote or a line
// break is refused (false): it must not add arguments to the command.
bool ComposeBrowserCommand(const std::string& registered, const std::string& address, std::string& command);

} // namespace platform
