// Registry text files read into a tree of keys below HKEY_LOCAL_MACHINE.
//
// Three formats, told apart by their first line:
//   "REGEDIT4"                              regedit export, ANSI bytes
//   "Windows Registry Editor Version 5.00"  regedit export, UTF-16LE with BOM
//                                           (UTF-8 without one is accepted too)
//   "WINE REGISTRY Version 2"               Wine's system.reg: paths relative to
//                                           the key named on the ";; All keys
//                                           relative to" line, C-style escapes
//                                           with \x for UTF-16 code units
// Keys outside HKEY_LOCAL_MACHINE are dropped. Unknown and malformed lines are
// skipped. Texts end up in the narrow code page given to the parser, whatever
// the file's encoding: texts of a Unicode file (version 5.00, Wine) are
// converted, and so are the UTF-16 bytes of its hex(1), hex(2) and hex(7)
// values. A REGEDIT4 file holds ANSI texts: Shift-JIS (code page 932, as
// regedit writes them on Japanese Windows) unless the whole file is valid
// UTF-8; they are converted too when the code page differs. Each line is
// decoded before it is split, so the trail byte of a double-byte character
// (0x5C in ソ, 表, 能) is never taken for a backslash or an escape.
// Characters the code page lacks become '?', as Windows makes them.
//
// The parser only looks at the bytes it is given: any input, however broken,
// gives a (possibly empty) tree in time linear in its size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// Registry value types.
constexpr std::uint32_t kRegSz = 1;
constexpr std::uint32_t kRegExpandSz = 2;
constexpr std::uint32_t kRegBinary = 3;
constexpr std::uint32_t kRegDword = 4;
constexpr std::uint32_t kRegMultiSz = 7;

struct RegistryValue {
    std::string name; // "" for the default value ("@")
    std::uint32_t type = 0;
    std::string data; // as RegQueryValueExA gives it: texts with their terminator
};

struct RegistryTreeKey {
    std::string name;
    std::vector<std::size_t> subkeys; // sorted as Windows enumerates them (SortSubkeys)
    std::vector<RegistryValue> values;
};

// Key 0 is HKEY_LOCAL_MACHINE itself. Names of keys and values compare with
// ASCII letters folded, keeping Shift-JIS characters whole under code page 932.
class RegistryTree {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    static constexpr std::size_t root = 0;

    explicit RegistryTree(unsigned codePage = 65001);

    unsigned CodePage() const { return codePage; }
    std::size_t KeyCount() const { return keys.size(); }
    const RegistryTreeKey& Key(std::size_t index) const { return keys[index]; }

    // The subkey `name` of `parent`, or npos.
    std::size_t Subkey(std::size_t parent, const std::string& name) const;
    // The subkey `name` of `parent`, made when it does not exist yet.
    std::size_t AddSubkey(std::size_t parent, const std::string& name);

    // The value `name` of `key`, or null.
    const RegistryValue* Value(std::size_t key, const std::string& name) const;
    // Adds the value, or replaces the one of the same name.
    void SetValue(std::size_t key, RegistryValue value);

    // The name with its ASCII letters folded, as keys compare.
    std::string Fold(const std::string& name) const;

    // Puts every key's subkeys in the order Windows enumerates them: by name
    // in capitals, compared as UTF-16 units (so "A_B" follows "AB", since '_'
    // comes after the capitals). Names equal in capitals keep their order.
    void SortSubkeys();

private:
    unsigned codePage;
    std::vector<RegistryTreeKey> keys;
    std::map<std::pair<std::size_t, std::string>, std::size_t> byName; // (parent, folded name) -> key
    // Most keys hold a handful of values, searched one by one; the values of
    // a key with more are indexed, so that reading stays linear in the size.
    static constexpr std::size_t kIndexedValues = 16;
    std::size_t FindValue(std::size_t key, const std::string& folded) const;
    std::map<std::pair<std::size_t, std::string>, std::size_t> valueIndex; // (key, folded name) -> value
};

// Fills `tree` (emptied first, with `codePage` as its code page) from the
// bytes of a registry file. False when the first line names none of the
// three formats; the tree is empty then. Each line is decoded when it is
// reached: besides `bytes` the reader holds the tree and one line.
bool ParseRegistryText(std::string_view bytes, RegistryTree& tree, unsigned codePage = 65001);

// Whether the first bytes of a file (a few kilobytes, or the whole file when
// it is shorter) start as a registry file does: a loader checks this before
// reading the rest of a file that may be huge.
bool IsRegistryFileStart(std::string_view bytes);

// The key at `path` below HKEY_LOCAL_MACHINE as a 32-bit program sees it, or
// npos. Components are separated by single backslashes; one trailing
// backslash is allowed. The file may describe a 64-bit machine, where the
// 32-bit view of SOFTWARE lives under SOFTWARE\Wow6432Node (a 64-bit regedit
// export of that key, or a 64-bit Wine prefix's system.reg): when the tree has
// a key SOFTWARE\Wow6432Node, a path below SOFTWARE is looked up below
// SOFTWARE\Wow6432Node instead, as on such a machine. Without that key the file
// is taken to describe the 32-bit view itself (a 32-bit regedit, or "reg
// export /reg:32") and paths are looked up as written. A path that names
// Wow6432Node itself is always looked up as written.
std::size_t FindMachineKey32(const RegistryTree& tree, const std::string& path);

} // namespace platform
