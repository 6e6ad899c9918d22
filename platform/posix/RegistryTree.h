// The keys and values of a registry file, as the reader builds them and the
// registry services look them up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Registry value types.
constexpr std::uint32_t kRegSz = 1;
constexpr std::uint32_t kRegExpandSz = 2;
constexpr std::uint32_t kRegBinary = 3;
constexpr std::uint32_t kRegDword = 4;
constexpr std::uint32_t kRegMultiSz = 7;

// A value as the tree holds it; the texts point into the tree and live as
// long as it does.
struct RegistryValue {
    std::string_view name; // "" for the default value ("@")
    std::uint32_t type = 0;
    std::string_view data; // as RegQueryValueExA gives it: texts with their terminator
};

// Windows' upper-case mapping of one UTF-16 unit, as it compares registry
// names: a fixed table (Unicode's simple mappings less a few), no locale.
char16_t RegistryUpcase(char16_t unit);

// Key 0 is HKEY_LOCAL_MACHINE itself. Names of keys and values compare as
// Windows compares them: as UTF-16 units in capitals (RegistryUpcase), so
// "Éclair" and "éclair" are one key; under code page 932 the names are
// decoded from Shift-JIS first.
//
// A registry file is mostly names and short texts, so the tree keeps them
// compactly: every text sits in blocks of a shared store (each value name
// once), keys and values are small records that name each other by number,
// and names are found through open-addressed tables of numbers. The tree of a
// regedit export takes a little more than the export's size (1.2 times for
// the usual Uninstall entries of eight values).
class RegistryTree {
    struct KeyRecord;
    struct ValueRecord;

public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    static constexpr std::size_t root = 0;

    // A key's subkeys, in the order Windows enumerates them.
    class SubkeyList {
    public:
        std::size_t size() const { return count; }
        bool empty() const { return count == 0; }
        std::size_t operator[](std::size_t i) const { return first[i]; }
        std::size_t front() const { return first[0]; }
        const std::uint32_t* begin() const { return first; }
        const std::uint32_t* end() const { return first + count; }

    private:
        friend class RegistryTree;
        const std::uint32_t* first = nullptr;
        std::size_t count = 0;
    };

    // A key's values in the order they were first set (the removed ones
    // left out).
    class ValueList {
    public:
        class Iterator {
        public:
            RegistryValue operator*() const { return tree->ValueAt(at); }
            Iterator& operator++();
            bool operator!=(const Iterator& other) const { return at != other.at; }

        private:
            friend class ValueList;
            Iterator(const RegistryTree* tree, std::uint32_t at) : tree(tree), at(at) {}
            const RegistryTree* tree;
            std::uint32_t at;
        };
        std::size_t size() const { return count; }
        bool empty() const { return count == 0; }
        Iterator begin() const;
        Iterator end() const;
        RegistryValue operator[](std::size_t i) const; // the i-th value, found by walking the list

    private:
        friend class RegistryTree;
        const RegistryTree* tree = nullptr;
        std::uint32_t first = 0;
        std::size_t count = 0;
    };

    struct KeyView {
        std::string_view name;
        SubkeyList subkeys;
        ValueList values;
    };

    explicit RegistryTree(unsigned codePage = 65001);
    ~RegistryTree();
    RegistryTree(RegistryTree&&) noexcept;
    RegistryTree& operator=(RegistryTree&&) noexcept;
    RegistryTree(const RegistryTree&) = delete;
    RegistryTree& operator=(const RegistryTree&) = delete;

    unsigned CodePage() const { return codePage; }
    std::size_t KeyCount() const;
    // Subkeys are listed once SortSubkeys has run (the parser runs it last).
    KeyView Key(std::size_t index) const;

    // The subkey `name` of `parent`, or npos.
    std::size_t Subkey(std::size_t parent, std::string_view name) const;
    // The subkey `name` of `parent`, made when it does not exist yet; npos
    // when the tree can number no more keys.
    std::size_t AddSubkey(std::size_t parent, std::string_view name);

    // The value `name` of `key`, or none.
    std::optional<RegistryValue> Value(std::size_t key, std::string_view name) const;
    // Adds the value, or replaces the data and type of the one of the same
    // name in its place (keeping the spelling of its name, as Windows does).
    void SetValue(std::size_t key, std::string_view name, std::uint32_t type, std::string_view data);

    // Whether two names are the same as keys and values compare.
    bool SameName(std::string_view a, std::string_view b) const;

    // Removes the subkey `name` of `parent` with everything below it, or
    // the value `name` of `key`; nothing when there is none. A name added
    // again afterwards starts afresh.
    void RemoveSubkey(std::size_t parent, std::string_view name);
    void RemoveValue(std::size_t key, std::string_view name);

    // Lists every key's subkeys in the order Windows enumerates them: by name
    // in capitals, compared as UTF-16 units (so "A_B" follows "AB", since '_'
    // comes after the capitals). Names equal in capitals keep their order.
    void SortSubkeys();

private:
    RegistryValue ValueAt(std::uint32_t value) const;
    std::string_view KeyName(const KeyRecord& key) const;
    std::uint32_t FindValue(std::size_t key, std::string_view name) const;
    std::uint32_t LiveValue(std::uint32_t at) const;
    std::uint64_t NameHash(std::uint64_t seed, std::string_view name) const;

    unsigned codePage;
    struct Store;
    std::unique_ptr<Store> store;
};

} // namespace platform
