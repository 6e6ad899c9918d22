// The Uninstall entries that both sides of the registry service must read
// alike. tests/data/registry/ holds them as real tools wrote them (Wine's
// regedit /E and reg export /reg:32, a piece of a Wine prefix's system.reg,
// and a REGEDIT4 file); the Windows side writes the same entries into the
// registry it runs on. The POSIX and the Windows side each have their
// UninstallSource (tests/platform/<side>/RegistryTestSource.cpp).
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace registrytest {

constexpr const char* kUninstallPath = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

constexpr std::uint32_t kSz = 1;
constexpr std::uint32_t kExpandSz = 2;
constexpr std::uint32_t kBinary = 3;
constexpr std::uint32_t kDword = 4;
constexpr std::uint32_t kMultiSz = 7;

struct ExpectedValue {
    std::string name;
    std::uint32_t type;
    std::string data; // texts in UTF-8 without their terminator; other types as raw bytes
};

struct ExpectedKey {
    std::string path; // below the Uninstall key
    std::vector<ExpectedValue> values;
    std::vector<std::string> missing; // value names that the key does not have
};

inline bool IsText(std::uint32_t type) {
    return type == kSz || type == kExpandSz || type == kMultiSz;
}

// In the order in which the registry enumerates them (case-insensitive name
// order, which is also the order of the exported files).
inline const std::vector<ExpectedKey>& UninstallTable() {
    static const std::vector<ExpectedKey> table = {
        {"QuarnelTest.Dword",
         {{"DisplayName", kSz, "Dword Entry"},
          {"DisplayVersion", kSz, "2.0"},
          {"EstimatedSize", kDword, std::string("\x34\x12\x00\x00", 4)}},
         {"InstallLocation"}},
        {"QuarnelTest.EmptyName",
         {{"DisplayName", kSz, ""}, {"InstallLocation", kSz, "C:\\Empty\\"}},
         {"DisplayVersion"}},
        {"QuarnelTest.Expand",
         {{"Blob", kBinary,
           std::string("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f"
                       "\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1a\x1b\x1c\x1d\x1e\x1f"
                       "\x20\x21\x22\x23\x24\x25\x26\x27\x28\x29\x2a\x2b\x2c\x2d\x2e\x2f",
                       48)},
          {"DisplayName", kSz, "Expand Entry"},
          {"Tags", kMultiSz, std::string("first\0second\0", 13)},
          {"UninstallString", kExpandSz, "%ProgramFiles%\\Editor\\remove.exe"}},
         {}},
        {"QuarnelTest.Japanese",
         {{"DisplayName", kSz, u8"画面エディタ 3"},
          {"DisplayVersion", kSz, "1.20"},
          {"InstallLocation", kSz, u8"C:\\ツール\\表示\\"}},
         {}},
        {"QuarnelTest.Long",
         {{"DisplayName", kSz, "Long Entry"}, {"DisplayVersion", kSz, std::string(1100, 'x')}},
         {"InstallLocation"}},
        {"QuarnelTest.MixedCASE", {{"DisplayName", kSz, "Mixed Case"}, {"DisplayVersion", kSz, "4.5.6"}}, {}},
        {"QuarnelTest.MixedCASE\\Nested", {{"DisplayName", kSz, "Nested Entry"}}, {}},
        {"QuarnelTest.NoName",
         {{"DisplayVersion", kSz, "0.1"}, {"InstallLocation", kSz, "C:\\Nameless\\"}},
         {"DisplayName"}},
        {"QuarnelTest.Plain",
         {{"", kSz, "default text"},
          {"DisplayName", kSz, "Editor Pro 3"},
          {"DisplayVersion", kSz, "3.10.2"},
          {"InstallLocation", kSz, "C:\\Program Files\\Editor\\"},
          {"Publisher", kSz, "Quote \"Maker\""}},
         {}},
        {"{6F1B2C3D-4E5F-4071-8293-A4B5C6D7E8F9}",
         {{"DisplayName", kSz, "Guid Product"}, {"InstallLocation", kSz, "C:\\Guid\\"}},
         {"DisplayVersion"}},
    };
    return table;
}

// One way of putting the table where platform::RegistryKey reads it.
struct SourceCase {
    std::string name;
    std::string file;  // below tests/data/registry/ (POSIX side)
    unsigned codePage; // the active code page to read it in (POSIX side; 0: as it is)
};

inline void PrintTo(const SourceCase& source, std::ostream* out) {
    *out << source.name;
}

// The cases this side checks.
std::vector<SourceCase> SourceCases();

// Makes the table readable through platform::RegistryKey for the life of the
// object: on POSIX by pointing QUARNEL_REGISTRY at the file, on Windows by
// writing the entries into the 32-bit view of the registry (removed again
// afterwards).
class UninstallSource {
public:
    explicit UninstallSource(const SourceCase& source);
    ~UninstallSource();
    UninstallSource(const UninstallSource&) = delete;
    UninstallSource& operator=(const UninstallSource&) = delete;

private:
    SourceCase source;
};

// The entries of tests/data/registry/japanese-regedit4.reg (Shift-JIS bytes
// as regedit on Japanese Windows writes them) and japanese-regedit5.reg
// (UTF-16LE): names with a trail byte 0x5C in Shift-JIS (表, ソ, 能), in key
// names, display names and folders. Texts in UTF-8, in the order Windows
// enumerates the keys.
struct JapaneseEntry {
    std::string key; // below the Uninstall key
    std::string displayName;
    std::string installLocation;
};

inline const std::vector<JapaneseEntry>& JapaneseTable() {
    static const std::vector<JapaneseEntry> table = {
        {"QuarnelJa.OkA", u8"Ok A 表", "C:\\Ok A\\"},   {"QuarnelJa.OkB", u8"Ok B 表示", u8"C:\\表\\"},
        {u8"エディタ", "Ok E", u8"C:\\エディタ\\能\\"}, {u8"ソフト", "Ok C", u8"C:\\ソフト\\"},
        {u8"表示", u8"Ok D 能", u8"C:\\表示\\"},
    };
    return table;
}

// Makes the machine keys of a file in tests/data/registry/ readable through
// platform::RegistryKey for the life of the object: on POSIX by pointing
// QUARNEL_REGISTRY at it (read in the locale's code page), on Windows by
// `reg import` of the file into the 32-bit view; the Uninstall subkeys
// `uninstallKeys` (UTF-8) are removed again afterwards.
class RegistryFileSource {
public:
    RegistryFileSource(const std::string& file, const std::vector<std::string>& uninstallKeys);
    ~RegistryFileSource();
    RegistryFileSource(const RegistryFileSource&) = delete;
    RegistryFileSource& operator=(const RegistryFileSource&) = delete;

    // False, with the reason, when the keys could not be put in place.
    bool Ready(std::string& why) const {
        why = problem;
        return problem.empty();
    }

private:
    std::vector<std::string> keys;
    std::string problem;
};

// A UTF-8 text as the narrow registry functions give it on this side now:
// in the ANSI code page on Windows, in the active code page on POSIX.
std::string ToActiveEncoding(const std::string& utf8);

} // namespace registrytest
