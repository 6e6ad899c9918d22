// What Windows makes of registry files: imports each file given with
// regedit /s, then prints the keys below HKLM\SOFTWARE\QuarnelDiff as a
// 32-bit program sees them, in the canonical form of RegistryDump.h, and
// removes them again.
//
//   regdump_win32 import-dump OUT FILE...   one regedit per file, dump to OUT/<n>.dump
//   regdump_win32 dump                      the dump of what the view holds now
//   regdump_win32 clear                     removes the root key
//
// Names and texts are read through the wide functions and put into each of
// the two narrow code pages the product reads for (65001 and 932) as
// RegQueryValueExA does: the UTF-16 units of a text value, an odd last
// byte left out, converted whole with the code page's default character.
// (A 64-bit program reads the 32-bit view with KEY_WOW64_32KEY.)
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "RegistryDump.h"

namespace {

const wchar_t kRoot[] = L"SOFTWARE\\QuarnelDiff";
const REGSAM kView = KEY_WOW64_32KEY;

// Set when a name holds a character that code page 932 lacks.
bool lossyName = false;

std::string Narrow(const wchar_t* units, std::size_t count, UINT codePage, bool name = false) {
    if (count == 0)
        return std::string();
    const int n = static_cast<int>(count);
    // Without best fit ("é" as "e" under 932): the product puts '?' for
    // what the code page lacks (platform/posix/CodePage.h), and this test
    // compares the reading of the files, not that rule.
    const DWORD flags = codePage == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const int size = WideCharToMultiByte(codePage, flags, units, n, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    BOOL lossy = FALSE;
    WideCharToMultiByte(codePage, flags, units, n, &out[0], size, nullptr,
                        codePage == CP_UTF8 ? nullptr : &lossy);
    if (name && lossy)
        lossyName = true;
    return out;
}

bool IsText(DWORD type) {
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

void DumpKey(HKEY key, const std::wstring& path, UINT codePage, registrydiff::Dump& dump) {
    if (!path.empty())
        dump.Key(Narrow(path.data(), path.size(), codePage, true));
    std::vector<wchar_t> name(16384);
    std::vector<BYTE> data(1 << 20);
    for (DWORD i = 0;; ++i) {
        DWORD nameLength = static_cast<DWORD>(name.size());
        DWORD type = 0;
        DWORD size = static_cast<DWORD>(data.size());
        const LONG got = RegEnumValueW(key, i, name.data(), &nameLength, nullptr, &type, data.data(), &size);
        if (got != ERROR_SUCCESS)
            break;
        std::string bytes;
        if (IsText(type))
            bytes = Narrow(reinterpret_cast<const wchar_t*>(data.data()), size / 2, codePage);
        else
            bytes.assign(reinterpret_cast<const char*>(data.data()), size);
        dump.Value(Narrow(path.data(), path.size(), codePage),
                   Narrow(name.data(), nameLength, codePage, true), type, bytes);
    }
    for (DWORD i = 0;; ++i) {
        DWORD nameLength = static_cast<DWORD>(name.size());
        if (RegEnumKeyExW(key, i, name.data(), &nameLength, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        const std::wstring sub(name.data(), nameLength);
        HKEY child = nullptr;
        if (RegOpenKeyExW(key, sub.c_str(), 0, KEY_READ | kView, &child) != ERROR_SUCCESS)
            continue;
        DumpKey(child, path.empty() ? sub : path + L"\\" + sub, codePage, dump);
        RegCloseKey(child);
    }
}

std::string DumpRoot() {
    std::string out;
    HKEY root = nullptr;
    for (UINT codePage : {65001u, 932u}) {
        registrydiff::Dump dump;
        lossyName = false;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRoot, 0, KEY_READ | kView, &root) == ERROR_SUCCESS) {
            DumpKey(root, L"", codePage, dump);
            RegCloseKey(root);
        }
        out += lossyName ? registrydiff::kLossyNames : dump.Text(codePage);
    }
    return out;
}

void Clear() {
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Wow6432Node\\QuarnelDiff");
    HKEY software = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE", 0, KEY_ALL_ACCESS | kView, &software) ==
        ERROR_SUCCESS) {
        RegDeleteTreeW(software, L"QuarnelDiff");
        RegCloseKey(software);
    }
}

// regedit /s FILE, waited for; false when it did not start. `code` is its
// exit code.
bool Import(const std::string& file, DWORD& code) {
    wchar_t system[MAX_PATH];
    const UINT length = GetWindowsDirectoryW(system, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return false;
    const std::wstring wide(file.begin(), file.end()); // the paths are ASCII
    std::wstring command = L"\"" + std::wstring(system) + L"\\regedit.exe\" /s \"" + wide + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return false;
    WaitForSingleObject(process.hProcess, INFINITE);
    const bool known = GetExitCodeProcess(process.hProcess, &code) != 0;
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return known;
}

bool WriteFile(const std::string& path, const std::string& text) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "clear" && argc == 2) {
        Clear();
        return 0;
    }
    if (mode == "dump" && argc == 2) {
        const std::string text = DumpRoot();
        std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    if (mode == "import-dump" && argc >= 3) {
        const std::string out = argv[2];
        for (int i = 3; i < argc; ++i) {
            Clear();
            DWORD code = 0;
            if (!Import(argv[i], code)) {
                std::fprintf(stderr, "regedit did not run for %s\n", argv[i]);
                return 2;
            }
            // regedit /s reports no fault of a file; a crash is the one
            // nonzero exit, and what it imported before is dumped all the same.
            if (code != 0)
                std::fprintf(stderr, "regedit exited with 0x%lx on %s\n", static_cast<unsigned long>(code),
                             argv[i]);
            if (!WriteFile(out + "\\" + std::to_string(i - 3) + ".dump", DumpRoot())) {
                std::fprintf(stderr, "cannot write the dump of %s\n", argv[i]);
                return 2;
            }
        }
        Clear();
        return 0;
    }
    std::fprintf(stderr, "usage: regdump_win32 import-dump OUT FILE... | dump | clear\n");
    return 2;
}
