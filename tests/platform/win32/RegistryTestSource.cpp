// The Windows side of the shared registry cases: the table written into the
// 32-bit view of HKEY_LOCAL_MACHINE (writable under Wine), read back through
// the service, and removed afterwards.
#include <windows.h>

#include "../RegistryTestTable.h"

namespace registrytest {

std::vector<SourceCase> SourceCases() {
    return {{"WrittenIntoTheRegistry", "", 0}};
}

namespace {

std::wstring Wide(const std::string& utf8) {
    if (utf8.empty())
        return std::wstring();
    int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], length);
    return wide;
}

const REGSAM kView = KEY_WOW64_32KEY;

void RemoveTableKeys() {
    HKEY uninstall = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, Wide(kUninstallPath).c_str(), 0, KEY_ALL_ACCESS | kView,
                      &uninstall) != ERROR_SUCCESS)
        return;
    for (const ExpectedKey& key : UninstallTable())
        if (key.path.find('\\') == std::string::npos)
            RegDeleteTreeW(uninstall, Wide(key.path).c_str());
    RegCloseKey(uninstall);
}

void WriteTableKeys() {
    for (const ExpectedKey& key : UninstallTable()) {
        HKEY handle = nullptr;
        std::wstring path = Wide(std::string(kUninstallPath) + "\\" + key.path);
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | kView, nullptr,
                            &handle, nullptr) != ERROR_SUCCESS)
            continue; // the reads then fail and say so
        for (const ExpectedValue& value : key.values) {
            std::wstring name = Wide(value.name);
            if (IsText(value.type)) {
                std::wstring text = Wide(value.data);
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

} // namespace

UninstallSource::UninstallSource(const SourceCase& source) : source(source) {
    RemoveTableKeys();
    WriteTableKeys();
}

UninstallSource::~UninstallSource() {
    RemoveTableKeys();
}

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
