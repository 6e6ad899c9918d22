// What Windows makes of registry files: imports each file given with
// regedit /s, then prints the keys below HKLM\SOFTWARE\QuarnelDiff as a
// 32-bit program sees them, in the canonical form of RegistryDump.h, and
// removes them again.
//
//   regdump_win32 import-dump OUT FILE...   one regedit per file, dump to OUT/<n>.dump
//   regdump_win32 import-summary OUT FILE... the same with counts instead of the dump
//                                           (keys, values, the deepest key, the longest
//                                           value name, the largest value)
//   regdump_win32 dump                      the dump of what the view holds now
//   regdump_win32 clear                     removes the root key
//
// Names and texts are read through the wide functions and put into each of
// the two narrow code pages the product reads for (65001 and 932) as
// RegQueryValueExA does: the UTF-16 units of a text value, an odd last
// byte left out, converted whole with the code page's default character.
// (A 64-bit program reads the 32-bit view with KEY_WOW64_32KEY.)
#include <windows.h>

#include <algorithm>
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

// What the walk below finds, one key or value at a time. `path` is relative
// to the root ("" for the root itself), `depth` its number of levels below
// the root.
class Visitor {
public:
    virtual ~Visitor() = default;
    virtual void Key(const std::wstring& path, std::size_t depth) = 0;
    virtual void Value(const std::wstring& path, const wchar_t* name, DWORD nameLength, DWORD type,
                       const BYTE* data, DWORD size) = 0;
};

// Reports a failure of the walk and makes it count: a key or value left out
// would hide a difference.
bool Failed(const char* what, LONG code, const std::wstring& path) {
    std::fprintf(stderr, "regdump_win32: %s failed (%ld) at %ls\n", what, static_cast<long>(code),
                 path.c_str());
    return false;
}

// Every value of `key`, whatever the size of its name and data: the buffers
// grow to what the key says its longest name and data are, and again when a
// value is bigger than that (it changed in the meantime).
bool WalkValues(HKEY key, const std::wstring& path, Visitor& visitor) {
    DWORD longestName = 0;
    DWORD longestData = 0;
    LONG got = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                &longestName, &longestData, nullptr, nullptr);
    if (got != ERROR_SUCCESS)
        return Failed("RegQueryInfoKeyW", got, path);
    std::vector<wchar_t> name(longestName + 1);
    std::vector<BYTE> data(longestData + 1);
    for (DWORD i = 0;;) {
        DWORD nameLength = static_cast<DWORD>(name.size());
        DWORD type = 0;
        DWORD size = static_cast<DWORD>(data.size());
        got = RegEnumValueW(key, i, name.data(), &nameLength, nullptr, &type, data.data(), &size);
        if (got == ERROR_NO_MORE_ITEMS)
            return true;
        if (got == ERROR_MORE_DATA) {
            name.resize(name.size() * 2);
            data.resize(std::max<std::size_t>(data.size() * 2, size));
            continue; // the same value again
        }
        if (got != ERROR_SUCCESS)
            return Failed("RegEnumValueW", got, path);
        visitor.Value(path, name.data(), nameLength, type, data.data(), size);
        ++i;
    }
}

// The keys below `root` and their values, depth first, without recursion:
// a tree of any depth takes one open key per level, not a stack frame.
bool Walk(HKEY root, Visitor& visitor) {
    struct Level {
        HKEY key;
        DWORD next;             // the index of the next subkey to visit
        std::size_t pathLength; // of `path` while this key is visited
        std::vector<wchar_t> name;
    };
    std::vector<Level> levels;
    std::wstring path;
    bool ok = true;
    auto enter = [&](HKEY key) {
        DWORD longestSubkey = 0;
        const LONG got = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, &longestSubkey, nullptr,
                                          nullptr, nullptr, nullptr, nullptr, nullptr);
        if (got != ERROR_SUCCESS)
            ok = Failed("RegQueryInfoKeyW", got, path);
        visitor.Key(path, levels.size());
        if (!WalkValues(key, path, visitor))
            ok = false;
        levels.push_back(Level{key, 0, path.size(), std::vector<wchar_t>(longestSubkey + 1)});
    };
    enter(root);
    while (ok && !levels.empty()) {
        Level& level = levels.back();
        path.resize(level.pathLength);
        DWORD nameLength = static_cast<DWORD>(level.name.size());
        const LONG got = RegEnumKeyExW(level.key, level.next, level.name.data(), &nameLength, nullptr,
                                       nullptr, nullptr, nullptr);
        if (got == ERROR_MORE_DATA) {
            level.name.resize(level.name.size() * 2);
            continue;
        }
        if (got == ERROR_NO_MORE_ITEMS) {
            if (levels.size() > 1)
                RegCloseKey(level.key);
            levels.pop_back();
            continue;
        }
        if (got != ERROR_SUCCESS) {
            ok = Failed("RegEnumKeyExW", got, path);
            break;
        }
        ++level.next;
        const std::wstring sub(level.name.data(), nameLength);
        HKEY child = nullptr;
        const LONG opened = RegOpenKeyExW(level.key, sub.c_str(), 0, KEY_READ | kView, &child);
        if (!path.empty())
            path += L'\\';
        path += sub;
        if (opened != ERROR_SUCCESS) {
            ok = Failed("RegOpenKeyExW", opened, path);
            break;
        }
        enter(child);
    }
    for (std::size_t i = 1; i < levels.size(); ++i)
        RegCloseKey(levels[i].key);
    return ok;
}

// The canonical dump of the walk in one code page.
class DumpVisitor : public Visitor {
public:
    explicit DumpVisitor(UINT codePage) : codePage(codePage) {}

    void Key(const std::wstring& path, std::size_t) override {
        narrowPath = Narrow(path.data(), path.size(), codePage);
        if (!path.empty())
            dump.Key(Narrow(path.data(), path.size(), codePage, true));
    }
    void Value(const std::wstring&, const wchar_t* name, DWORD nameLength, DWORD type, const BYTE* data,
               DWORD size) override {
        std::string bytes;
        if (IsText(type))
            bytes = Narrow(reinterpret_cast<const wchar_t*>(data), size / 2, codePage);
        else
            bytes.assign(reinterpret_cast<const char*>(data), size);
        dump.Value(narrowPath, Narrow(name, nameLength, codePage, true), type, bytes);
    }

    registrydiff::Dump dump;

private:
    UINT codePage;
    std::string narrowPath;
};

// Counts of what the walk finds: what a tree too big to dump is checked by.
class SummaryVisitor : public Visitor {
public:
    void Key(const std::wstring&, std::size_t depth) override {
        ++keys;
        deepest = std::max(deepest, depth);
    }
    void Value(const std::wstring&, const wchar_t*, DWORD nameLength, DWORD, const BYTE*,
               DWORD size) override {
        ++values;
        longestName = std::max<std::size_t>(longestName, nameLength);
        largest = std::max<std::size_t>(largest, size);
    }
    std::string Text() const {
        return "keys " + std::to_string(keys) + ", values " + std::to_string(values) + ", deepest " +
               std::to_string(deepest) + ", longest value name " + std::to_string(longestName) +
               ", largest value " + std::to_string(largest) + "\n";
    }

private:
    std::size_t keys = 0;
    std::size_t values = 0;
    std::size_t deepest = 0;
    std::size_t longestName = 0;
    std::size_t largest = 0;
};

// The dump of the root in both code pages, or the summary; false when the
// walk failed.
bool DumpRoot(bool summary, std::string& out) {
    out.clear();
    HKEY root = nullptr;
    if (summary) {
        SummaryVisitor counts;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRoot, 0, KEY_READ | kView, &root) == ERROR_SUCCESS) {
            const bool ok = Walk(root, counts);
            RegCloseKey(root);
            if (!ok)
                return false;
        }
        out = counts.Text();
        return true;
    }
    for (UINT codePage : {65001u, 932u}) {
        DumpVisitor visitor(codePage);
        lossyName = false;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRoot, 0, KEY_READ | kView, &root) == ERROR_SUCCESS) {
            const bool ok = Walk(root, visitor);
            RegCloseKey(root);
            if (!ok)
                return false;
        }
        out += lossyName ? registrydiff::kLossyNames : visitor.dump.Text(codePage);
    }
    return true;
}

void Clear() {
    // Also what the files make outside the root: in the 64-bit view, beside
    // the root, in another root.
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\QuarnelDiff");
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Wow6432Node\\QuarnelDiffOther");
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\QuarnelDiff");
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
        std::string text;
        if (!DumpRoot(false, text))
            return 2;
        std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    const bool summary = mode == "import-summary";
    if ((mode == "import-dump" || summary) && argc >= 3) {
        const std::string out = argv[2];
        for (int i = 3; i < argc; ++i) {
            Clear();
            DWORD code = 0;
            // Under a loaded machine Wine now and then fails to start a
            // process at all (ERROR_INTERNAL_ERROR, nothing ran): that one
            // start is tried again, said on standard error; any other failure
            // or a second one stops the tool.
            bool imported = Import(argv[i], code);
            if (!imported && GetLastError() == ERROR_INTERNAL_ERROR) {
                std::fprintf(stderr, "regedit did not start for %s (error %lu); trying once more\n", argv[i],
                             static_cast<unsigned long>(GetLastError()));
                Clear();
                imported = Import(argv[i], code);
            }
            if (!imported) {
                std::fprintf(stderr, "regedit did not run for %s (error %lu)\n", argv[i],
                             static_cast<unsigned long>(GetLastError()));
                return 2;
            }
            // regedit /s reports no fault of a file; a crash is the one
            // nonzero exit, and what it imported before is dumped all the same.
            if (code != 0)
                std::fprintf(stderr, "regedit exited with 0x%lx on %s\n", static_cast<unsigned long>(code),
                             argv[i]);
            std::string text;
            if (!DumpRoot(summary, text)) {
                std::fprintf(stderr, "cannot read back what %s made\n", argv[i]);
                return 2;
            }
            if (!WriteFile(out + "\\" + std::to_string(i - 3) + ".dump", text)) {
                std::fprintf(stderr, "cannot write the dump of %s\n", argv[i]);
                return 2;
            }
        }
        Clear();
        return 0;
    }
    std::fprintf(stderr, "usage: regdump_win32 import-dump|import-summary OUT FILE... | dump | clear\n");
    return 2;
}
