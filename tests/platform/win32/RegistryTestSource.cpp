// The Windows side of the shared registry cases: the table written into the
// 32-bit view of HKEY_LOCAL_MACHINE (writable under Wine), read back through
// the service, and removed afterwards.
#include <windows.h>

#include "../RegistryTestTable.h"
#include "support/RunProgram.h"

#include <string>

namespace registrytest {

// Puts known contents into the registry for the shared cases, either key by key from the table or
// by having reg.exe import a file. Each source clears its keys when it is made, so that leftovers
// of an interrupted run cannot mix in, and again when it is destroyed. The keys are machine-wide,
// so two sources that use the same ones must not be alive together.
std::vector<SourceCase> SourceCases() {
    return {{"WrittenIntoTheRegistry", "", 0}};
}

namespace {

std::wstring Wide(const std::string& utf8) {
    // MultiByteToWideChar treats a length of zero as an error, so empty text is answered here.
    if (utf8.empty())
        return std::wstring();
    // The first call only measures and the second fills. With an explicit length no terminator is
    // counted.
    int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], length);
    return wide;
}

// Must agree with the /reg:32 of the import below; otherwise a 64-bit build would clean up in the
// other view.
const REGSAM kView = KEY_WOW64_32KEY;

void RemoveTableKeys() {
    HKEY uninstall = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, Wide(kUninstallPath).c_str(), 0, KEY_ALL_ACCESS | kView,
                      &uninstall) != ERROR_SUCCESS)
        return;
    // RegDeleteTreeW takes the subkeys along, so nested paths are skipped. Each nested path
    // therefore needs a row for its top-level key, or that key stays behind.
    for (const ExpectedKey& key : UninstallTable())
        if (key.path.find('\\') == std::string::npos)
            RegDeleteTreeW(uninstall, Wide(key.path).c_str());
    RegCloseKey(uninstall);
}

void WriteTableKeys() {
    for (const ExpectedKey& key : UninstallTable()) {
        HKEY handle = nullptr;
        std::wstring path = Wide(std::string(kUninstallPath) + "\\" + key.path);
        // Missing parent keys are created on the way, so the order of the table's rows does not
        // matter.
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | kView, nullptr,
                            &handle, nullptr) != ERROR_SUCCESS)
            continue; // the reads then fail and say so
        for (const ExpectedValue& value : key.values) {
            std::wstring name = Wide(value.name);
            if (IsText(value.type)) {
                std::wstring text = Wide(value.data);
                // The size is in bytes and includes the terminating null: "abc" is stored as (3 +
                // 1) * 2 = 8 bytes.
                RegSetValueExW(handle, name.c_str(), 0, value.type,
                               reinterpret_cast<const BYTE*>(text.c_str()),
                               static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
            } else {
                RegSetValueExW(handle, name.c_str(), 0, value.type,
                               reinterpret_cast<const BYTE*>(value.data.data()),
                               static_cast<DWORD>(value.data.size()));
            }
        }
        RegCloseKey(handle);
    }
}

void RemoveUninstallKeys(const std::vector<std::string>& names) {
    HKEY uninstall = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, Wide(kUninstallPath).c_str(), 0, KEY_ALL_ACCESS | kView,
                      &uninstall) != ERROR_SUCCESS)
        return;
    for (const std::string& name : names)
        RegDeleteTreeW(uninstall, Wide(name).c_str());
    RegCloseKey(uninstall);
}

// A path of the test data as Windows programs take it: Wine's drive Z: is the
// Unix root.
std::string WindowsPath(std::string path) {
    for (char& c : path)
        if (c == '/')
            c = '\\';
    // "/data/a.reg" becomes "Z:\data\a.reg", while "C:/data" only has its slash turned.
    return path.size() > 1 && path[0] == '\\' ? "Z:" + path : path;
}

} // namespace

RegistryFileSource::RegistryFileSource(const std::string& file, const std::vector<std::string>& uninstallKeys)
    : keys(uninstallKeys) {
    // An import merges into existing keys, so old values would survive without this.
    RemoveUninstallKeys(keys);
    char system[MAX_PATH];
    const UINT length = GetSystemDirectoryA(system, MAX_PATH);
    // Zero means failure; a result of MAX_PATH or more is the size needed, with no usable path in
    // the buffer.
    if (length == 0 || length >= MAX_PATH) {
        problem = "no system folder";
        return;
    }
    // reg.exe reads a REGEDIT4 file in the ANSI code page, as regedit wrote it.
    const std::string reg = std::string(system) + "\\reg.exe";
    const std::string path = WindowsPath(std::string(QUARNEL_TEST_DATA) + "/registry/" + file);
    const int code = testsupport::RunProgram(reg, {"import", path, "/reg:32"});
    // A failure is kept in `problem` and not thrown, so the destructor still runs and removes a
    // partial import.
    if (code != 0)
        problem = "reg import " + path + " exited with " + std::to_string(code);
}

RegistryFileSource::~RegistryFileSource() {
    RemoveUninstallKeys(keys);
}

UninstallSource::UninstallSource(const SourceCase& source) : source(source) {
    RemoveTableKeys();
    WriteTableKeys();
}

UninstallSource::~UninstallSource() {
    RemoveTableKeys();
}

// Goes through UTF-16, the form between Windows' narrow code pages. Characters that the active
// code page lacks become its default character.
std::string ToActiveEncoding(const std::string& utf8) {
    std::wstring wide = Wide(utf8);
    if (wide.empty())
        return std::string();
    int length = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                     nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), &narrow[0], length, nullptr,
                        nullptr);
    return narrow;
}

} // namespace registrytest
