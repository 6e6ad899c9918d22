#include "platform/Shell.h"

// windows.h first: the shell headers rely on it.
#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>

namespace platform {

namespace {

// The default value of a key, read as the link control reads it: the key
// opened for KEY_QUERY_VALUE, the value read with RegQueryValueA into a
// buffer of MAX_PATH characters. A value that cannot be read counts as a
// failed lookup.
bool ReadKeyDefault(HKEY root, const std::string& subkey, std::string& value) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, subkey.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    char buffer[MAX_PATH] = {};
    LONG length = sizeof buffer;
    LONG status = RegQueryValueA(key, nullptr, buffer, &length);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS)
        return false;
    buffer[MAX_PATH - 1] = '\0';
    value = buffer;
    return true;
}

// True when this process runs elevated, or when that cannot be told (then
// the machine's classes are the safe choice).
bool IsElevated() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return true;
    TOKEN_ELEVATION elevation = {};
    DWORD size = 0;
    const BOOL read = GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size);
    CloseHandle(token);
    return !read || elevation.TokenIsElevated != 0;
}

} // namespace

int StartBrowserCommand(const std::string& command, int show) {
    std::string program, commandLine;
    if (!SplitBrowserCommand(command, program, commandLine))
        return ERROR_BAD_FORMAT;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(show);
    PROCESS_INFORMATION info = {};
    if (!CreateProcessA(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info))
        return ERROR_FILE_NOT_FOUND;
    // The browser is not waited for; its handles are not needed.
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return 33; // above 31, as WinExec reports a start
}

std::string SpecialFolderPath(SpecialFolder folder) {
    char path[MAX_PATH + 1] = {};
    int id = folder == SpecialFolder::CommonAppData ? CSIDL_COMMON_APPDATA : CSIDL_COMMON_DOCUMENTS;
    if (!SHGetSpecialFolderPathA(nullptr, path, id, FALSE))
        return std::string();
    return path;
}

int OpenAddress(const std::string& address, int show) {
    if (!IsWebAddress(address))
        return kAddressNotOpened;
    int result = static_cast<int>(
        reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, "open", address.c_str(), nullptr, nullptr, show)));
    if (result > 32)
        return result;
    // No handler for the address itself: the browser registered for ".htm".
    // HKEY_CLASSES_ROOT lays the user's own classes over the machine's; an
    // elevated installer takes the machine's alone.
    HKEY classes = HKEY_CLASSES_ROOT;
    std::string prefix;
    if (IsElevated()) {
        classes = HKEY_LOCAL_MACHINE;
        prefix = "Software\\Classes\\";
    }
    std::string htmlClass;
    if (!ReadKeyDefault(classes, prefix + ".htm", htmlClass))
        return result;
    std::string registered;
    if (!ReadKeyDefault(classes, prefix + htmlClass + "\\shell\\open\\command", registered))
        return result;
    std::string command;
    if (!ComposeBrowserCommand(registered, address, command))
        return result;
    return StartBrowserCommand(command, show);
}

} // namespace platform
