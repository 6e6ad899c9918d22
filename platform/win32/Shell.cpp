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

} // namespace

std::string SpecialFolderPath(SpecialFolder folder) {
    char path[MAX_PATH + 1] = {};
    int id = folder == SpecialFolder::CommonAppData ? CSIDL_COMMON_APPDATA : CSIDL_COMMON_DOCUMENTS;
    if (!SHGetSpecialFolderPathA(nullptr, path, id, FALSE))
        return std::string();
    return path;
}

int OpenAddress(const std::string& address, int show) {
    int result = static_cast<int>(
        reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, "open", address.c_str(), nullptr, nullptr, show)));
    if (result > 32)
        return result;
    // No handler for the address itself: the browser registered for ".htm".
    std::string htmlClass;
    if (!ReadKeyDefault(HKEY_CLASSES_ROOT, ".htm", htmlClass))
        return result;
    std::string registered;
    if (!ReadKeyDefault(HKEY_CLASSES_ROOT, htmlClass + "\\shell\\open\\command", registered))
        return result;
    std::string command;
    if (!ComposeBrowserCommand(registered, address, command))
        return result;
    return static_cast<int>(WinExec(command.c_str(), static_cast<UINT>(show)));
}

} // namespace platform
