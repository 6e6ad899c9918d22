// Special folders and opening web addresses.
#pragma once

#include <string>

namespace platform {

enum class SpecialFolder { CommonDocuments, CommonAppData };

// Windows: SHGetSpecialFolderPathA(NULL, ..., CSIDL_COMMON_DOCUMENTS or
// CSIDL_COMMON_APPDATA, FALSE). POSIX: the value of the common documents or
// common application data variable when set (set and empty: there is none),
// else "documents" or "appdata" in the common folders' root (ProductNames.h;
// none without a root). No trailing separator.
// Empty when there is none.
std::string SpecialFolderPath(SpecialFolder folder);

// What OpenAddress returns for an address that it did not hand to any
// program (SE_ERR_ACCESSDENIED): the caller shows the address instead.
constexpr int kAddressNotOpened = 5;

// True for an address that may be handed to a browser: "http:" or "https:"
// (in any case) and more. A program's path, "file:", "javascript:" or a share
// is never opened: with the installer's rights, opening it would run it.
bool IsWebAddress(const std::string& address);

// Opens `address` in the user's browser with the show command `show`
// (a ShowWindow code). Only a web address (IsWebAddress) is opened; any
// other gives kAddressNotOpened and starts nothing.
// Windows: ShellExecuteA "open", then the registered ".htm" browser command
// (StartBrowserCommand), read from the machine's classes
// (HKLM\Software\Classes) when this process is elevated, so that no user's
// own classes choose what runs as administrator.
// POSIX: xdg-open, then $BROWSER (split by the Windows command-line rules;
// "%s" in an argument is the address, else the address is appended), each
// started without a shell. Run as root, the browser runs as the user who
// started the installer through sudo or pkexec (SUDO_UID and SUDO_GID, or
// PKEXEC_UID), with that user's groups and a clean environment; when that
// user is not known, nothing is started (kAddressNotOpened) rather than a
// browser as root.
// Returns a value above 32 on success, as ShellExecuteA and WinExec do.
int OpenAddress(const std::string& address, int show);

// Splits a composed browser command into its program and the command line to
// start it with. A program in double quotes ends at the closing quote; an
// unquoted one ends after the first ".exe" (any case) that a blank or the
// end follows, so "C:\Program Files\Web Browser\browser.exe -url" names
// "C:\Program Files\Web Browser\browser.exe" and never "C:\Program".
// The program must be an absolute path (IsAbsolutePath) ending in ".exe";
// otherwise false. `commandLine` is the command with the program in double
// quotes.
bool SplitBrowserCommand(const std::string& command, std::string& program, std::string& commandLine);

// Starts a composed browser command (ComposeBrowserCommand) by
// SplitBrowserCommand's program, named apart from the command line, never
// searched for. Windows: CreateProcessA with the show command. POSIX:
// posix_spawn of the program with the command line's arguments. Above 32
// when it started; otherwise 2 (the program could not be started) or 11
// (the command names no program that may be started).
int StartBrowserCommand(const std::string& command, int show);

// The fallback command: `registered` cut at "\"%1\"" (searched with
// double-byte awareness) or, failing that, at a bare "%1", then a blank and
// the address in double quotes. An address holding a double quote or a line
// break is refused (false): it must not add arguments to the command.
bool ComposeBrowserCommand(const std::string& registered, const std::string& address, std::string& command);

} // namespace platform
