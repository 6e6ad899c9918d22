#include "RegistryTree.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <vector>

#include "CodePage.h"
#include "platform/Text.h"
#include "platform/Utf8.h"

namespace platform {

namespace {

// The number that stands for "none" in records and tables; no key or value
// gets it.
constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

// Texts live in blocks that never move, so that views into them stay valid
// as the store grows. A long text gets a block of its own. A stored text is
// named by a 32-bit number (records are kept small: a registry file holds
// millions of them): a short text by its block and its place in it, a long
// one by its own block's number with the top bit set.
class TextStore {
public:
    // The number of a copy of `text` (its size is the caller's to keep), or
    // kNone when the store can take no more. An empty text needs no copy.
    std::uint32_t Add(std::string_view text) {
        if (text.empty())
            return 0;
        if (text.size() > kLongText) {
            if (longs.size() >= kLongMark - 1)
                return kNone;
            longs.emplace_back(new char[text.size()]);
            std::copy(text.begin(), text.end(), longs.back().get());
            return kLongMark | static_cast<std::uint32_t>(longs.size() - 1);
        }
        if (text.size() > left) {
            if (blocks.size() >= kMaxBlocks)
                return kNone;
            blocks.emplace_back(new char[kBlock]);
            left = kBlock;
        }
        const std::size_t offset = kBlock - left;
        std::copy(text.begin(), text.end(), blocks.back().get() + offset);
        left -= text.size();
        return static_cast<std::uint32_t>(((blocks.size() - 1) << kOffsetBits) | offset);
    }

    std::string_view View(std::uint32_t number, std::size_t size) const {
        if (size == 0)
            return {};
        if (number & kLongMark)
            return {longs[number & ~kLongMark].get(), size};
        return {blocks[number >> kOffsetBits].get() + (number & (kBlock - 1)), size};
    }

private:
    static constexpr unsigned kOffsetBits = 16;
    static constexpr std::size_t kBlock = std::size_t(1) << kOffsetBits;
    static constexpr std::size_t kMaxBlocks = std::size_t(1) << (31 - kOffsetBits);
    static constexpr std::uint32_t kLongMark = 0x80000000u;
    static constexpr std::size_t kLongText = 4 * 1024;
    std::vector<std::unique_ptr<char[]>> blocks;
    std::vector<std::unique_ptr<char[]>> longs;
    std::size_t left = 0;
};

// An open-addressed table of item numbers: the owner hashes the items and
// tells whether one matches. Kept at most half full.
class NumberTable {
public:
    template <class Matches> std::uint32_t Find(std::uint64_t hash, Matches matches) const {
        if (slots.empty())
            return kNone;
        const std::size_t mask = slots.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const std::uint32_t item = slots[i];
            if (item == kNone || matches(item))
                return item;
        }
    }

    template <class HashOf> void Insert(std::uint64_t hash, std::uint32_t item, HashOf hashOf) {
        if ((count + 1) * 2 > slots.size()) {
            std::vector<std::uint32_t> old(std::max<std::size_t>(16, slots.size() * 2), kNone);
            old.swap(slots);
            for (std::uint32_t moved : old)
                if (moved != kNone)
                    Place(hashOf(moved), moved);
        }
        Place(hash, item);
        ++count;
    }

private:
    void Place(std::uint64_t hash, std::uint32_t item) {
        const std::size_t mask = slots.size() - 1;
        std::size_t i = hash & mask;
        while (slots[i] != kNone)
            i = (i + 1) & mask;
        slots[i] = item;
    }

    std::vector<std::uint32_t> slots;
    std::size_t count = 0;
};

std::uint64_t Mix(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    return h ^ (h >> 33);
}

std::uint64_t HashBytes(std::uint64_t seed, std::string_view bytes) {
    std::uint64_t h = 0xcbf29ce484222325ULL ^ Mix(seed);
    for (char c : bytes)
        h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
    return Mix(h);
}

using Units = std::u16string;

} // namespace

struct RegistryTree::KeyRecord {
    std::uint32_t name; // in Store::texts
    std::uint32_t nameSize;
    std::uint32_t parent;
    std::uint32_t firstChild = kNone; // the latest subkey added first
    std::uint32_t nextSibling = kNone;
    std::uint32_t firstValue = kNone;
    std::uint32_t lastValue = kNone;
    std::uint32_t valueCount = 0; // the values not removed
    std::uint32_t valueSlots = 0; // the records in the list, removed ones too
    bool removed = false;         // with all below it
    std::uint32_t childBegin = 0; // the subkeys' place in Store::children
    std::uint32_t childCount = 0;
};

// 20 bytes: a registry file has several values to a key.
struct RegistryTree::ValueRecord {
    std::uint32_t data; // in Store::texts
    std::uint32_t sizeAndRemoved;
    std::uint32_t name; // a number in Store::valueNames
    std::uint32_t type;
    std::uint32_t next = kNone;

    static constexpr std::uint32_t kRemoved = 0x80000000u; // the top bit of sizeAndRemoved
    std::uint32_t size() const { return sizeAndRemoved & ~kRemoved; }
    bool removed() const { return (sizeAndRemoved & kRemoved) != 0; }
    void SetRemoved(bool removed) { sizeAndRemoved = removed ? sizeAndRemoved | kRemoved : size(); }
};

struct RegistryTree::Store {
    TextStore texts;
    std::deque<KeyRecord> keys;
    std::deque<ValueRecord> values;
    // Value names are few and repeat in every key ("DisplayName"), so each
    // spelling is stored once.
    std::deque<std::string_view> valueNames;
    NumberTable valueNameIndex; // spelling -> number in valueNames
    NumberTable keyIndex;       // (parent, folded name) -> key
    // Most keys hold a handful of values, searched one by one; the values of
    // a key with more are indexed, so that reading stays linear in the size.
    static constexpr std::uint32_t kIndexedValues = 16;
    std::deque<std::pair<std::uint32_t, std::uint32_t>> indexed; // (key, value) of the keys with more
    NumberTable valueIndex;                                      // (key, folded name) -> entry in indexed
    std::vector<std::uint32_t> children;
};

RegistryTree::RegistryTree(unsigned codePage)
    : codePage(codePage == 932 ? 932 : 65001), store(std::make_unique<Store>()) {
    const std::string_view rootName = "HKEY_LOCAL_MACHINE";
    store->keys.push_back(
        KeyRecord{store->texts.Add(rootName), static_cast<std::uint32_t>(rootName.size()), kNone});
}

RegistryTree::~RegistryTree() = default;
RegistryTree::RegistryTree(RegistryTree&&) noexcept = default;
RegistryTree& RegistryTree::operator=(RegistryTree&&) noexcept = default;

std::size_t RegistryTree::KeyCount() const {
    return store->keys.size();
}

RegistryTree::KeyView RegistryTree::Key(std::size_t index) const {
    const KeyRecord& key = store->keys[index];
    KeyView view;
    view.name = KeyName(key);
    view.subkeys.first = store->children.data() + key.childBegin;
    view.subkeys.count = key.childCount;
    view.values.tree = this;
    view.values.first = key.firstValue;
    view.values.count = key.valueCount;
    return view;
}

std::uint32_t RegistryTree::LiveValue(std::uint32_t at) const {
    while (at != kNone && store->values[at].removed())
        at = store->values[at].next;
    return at;
}

RegistryTree::ValueList::Iterator& RegistryTree::ValueList::Iterator::operator++() {
    at = tree->LiveValue(tree->store->values[at].next);
    return *this;
}

RegistryTree::ValueList::Iterator RegistryTree::ValueList::end() const {
    return Iterator(tree, kNone);
}

RegistryTree::ValueList::Iterator RegistryTree::ValueList::begin() const {
    return Iterator(tree, tree->LiveValue(first));
}

RegistryValue RegistryTree::ValueList::operator[](std::size_t i) const {
    Iterator at = begin();
    while (i-- > 0)
        ++at;
    return *at;
}

std::string_view RegistryTree::KeyName(const KeyRecord& key) const {
    return store->texts.View(key.name, key.nameSize);
}

RegistryValue RegistryTree::ValueAt(std::uint32_t value) const {
    const ValueRecord& record = store->values[value];
    return RegistryValue{store->valueNames[record.name], record.type,
                         store->texts.View(record.data, record.size())};
}

namespace {

// The upper-case table by which Windows compares registry names: each
// UTF-16 unit on its own, whatever the locale.
struct UpcaseRun {
    char16_t first;
    char16_t last;
    std::uint8_t step;
    std::int32_t offset;
};

constexpr UpcaseRun kUpcaseRuns[] = {
#include "RegistryUpcaseTable.inc"
};

bool IsAscii(std::string_view name) {
    return std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char16_t UpcaseAscii(unsigned char c) {
    return static_cast<char16_t>(c >= 'a' && c <= 'z' ? c - 32 : c);
}

// Appends the UTF-16 units of `name`, a text of the tree's code page, in
// capitals.
void AppendCapitals(std::string_view name, unsigned codePage, Units& out) {
    const std::size_t from = out.size();
    if (codePage == 932) {
        codepage::AppendUtf16Le(codepage::Convert(name, codepage::kShiftJis, codepage::kUtf16Le,
                                                  codepage::Unconvertible::AsWindows),
                                out);
    } else {
        for (std::size_t i = 0; i < name.size();)
            AppendUtf16(out, NextUtf8(name, i));
    }
    for (std::size_t i = from; i < out.size(); ++i)
        out[i] = RegistryUpcase(out[i]);
}

// The units of a name in capitals, as names compare: ASCII names (nearly
// all) byte by byte in place, the others decoded first.
class Capitals {
public:
    Capitals(std::string_view name, unsigned codePage) : name(name), ascii(IsAscii(name)) {
        if (!ascii)
            AppendCapitals(name, codePage, units);
    }
    std::size_t size() const { return ascii ? name.size() : units.size(); }
    char16_t operator[](std::size_t i) const {
        return ascii ? UpcaseAscii(static_cast<unsigned char>(name[i])) : units[i];
    }

private:
    std::string_view name;
    bool ascii;
    Units units;
};

} // namespace

char16_t RegistryUpcase(char16_t unit) {
    if (unit < 0x80)
        return UpcaseAscii(static_cast<unsigned char>(unit));
    // The last run that starts at or before the unit.
    const UpcaseRun* run = std::upper_bound(std::begin(kUpcaseRuns), std::end(kUpcaseRuns), unit,
                                            [](char16_t u, const UpcaseRun& r) { return u < r.first; });
    if (run == std::begin(kUpcaseRuns))
        return unit;
    --run;
    if (unit > run->last || (unit - run->first) % run->step != 0)
        return unit;
    return static_cast<char16_t>(unit + run->offset);
}

bool RegistryTree::SameName(std::string_view a, std::string_view b) const {
    if (IsAscii(a) && IsAscii(b)) {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (UpcaseAscii(static_cast<unsigned char>(a[i])) !=
                UpcaseAscii(static_cast<unsigned char>(b[i])))
                return false;
        return true;
    }
    const Capitals x(a, codePage);
    const Capitals y(b, codePage);
    if (x.size() != y.size())
        return false;
    for (std::size_t i = 0; i < x.size(); ++i)
        if (x[i] != y[i])
            return false;
    return true;
}

std::uint64_t RegistryTree::NameHash(std::uint64_t seed, std::string_view name) const {
    // Over the units in capitals, so that names the same but for case (and
    // spelled in other bytes, ı and I) hash alike.
    std::uint64_t h = 0xcbf29ce484222325ULL ^ Mix(seed);
    const Capitals units(name, codePage);
    for (std::size_t i = 0; i < units.size(); ++i)
        h = (h ^ units[i]) * 0x100000001b3ULL;
    return Mix(h);
}

std::size_t RegistryTree::Subkey(std::size_t parent, std::string_view name) const {
    if (parent >= store->keys.size())
        return npos;
    const std::uint32_t found = store->keyIndex.Find(NameHash(parent, name), [&](std::uint32_t key) {
        const KeyRecord& record = store->keys[key];
        return record.parent == parent && !record.removed && SameName(KeyName(record), name);
    });
    return found == kNone ? npos : found;
}

std::size_t RegistryTree::AddSubkey(std::size_t parent, std::string_view name) {
    const std::size_t found = Subkey(parent, name);
    if (found != npos || parent >= store->keys.size())
        return found;
    if (store->keys.size() >= kNone)
        return npos; // no number left for another key
    const auto key = static_cast<std::uint32_t>(store->keys.size());
    if (name.size() >= kNone)
        return npos;
    const std::uint32_t stored = store->texts.Add(name);
    if (stored == kNone)
        return npos; // no room for another name
    KeyRecord record{stored, static_cast<std::uint32_t>(name.size()), static_cast<std::uint32_t>(parent)};
    KeyRecord& up = store->keys[parent];
    record.nextSibling = up.firstChild;
    up.firstChild = key;
    store->keys.push_back(record);
    store->keyIndex.Insert(NameHash(parent, name), key, [this](std::uint32_t k) {
        return NameHash(store->keys[k].parent, KeyName(store->keys[k]));
    });
    return key;
}

std::uint32_t RegistryTree::FindValue(std::size_t key, std::string_view name) const {
    const KeyRecord& record = store->keys[key];
    if (record.valueSlots > Store::kIndexedValues) {
        const std::uint32_t entry = store->valueIndex.Find(NameHash(key, name), [&](std::uint32_t e) {
            const auto [owner, value] = store->indexed[e];
            return owner == key && SameName(store->valueNames[store->values[value].name], name);
        });
        return entry == kNone ? kNone : store->indexed[entry].second;
    }
    for (std::uint32_t at = record.firstValue; at != kNone; at = store->values[at].next)
        if (SameName(store->valueNames[store->values[at].name], name))
            return at;
    return kNone;
}

std::optional<RegistryValue> RegistryTree::Value(std::size_t key, std::string_view name) const {
    if (key >= store->keys.size())
        return std::nullopt;
    const std::uint32_t found = FindValue(key, name);
    if (found == kNone || store->values[found].removed())
        return std::nullopt;
    return ValueAt(found);
}

void RegistryTree::SetValue(std::size_t key, std::string_view name, std::uint32_t type,
                            std::string_view data) {
    if (key >= store->keys.size() || data.size() >= ValueRecord::kRemoved)
        return;
    // The spelling's number, the one already stored when there is one.
    const std::uint64_t spellingHash = HashBytes(0, name);
    std::uint32_t nameNumber = store->valueNameIndex.Find(
        spellingHash, [&](std::uint32_t n) { return store->valueNames[n] == name; });
    if (nameNumber == kNone) {
        if (store->valueNames.size() >= kNone)
            return;
        const std::uint32_t stored = store->texts.Add(name);
        if (stored == kNone)
            return; // no room for another name
        nameNumber = static_cast<std::uint32_t>(store->valueNames.size());
        store->valueNames.push_back(store->texts.View(stored, name.size()));
        store->valueNameIndex.Insert(spellingHash, nameNumber,
                                     [this](std::uint32_t n) { return HashBytes(0, store->valueNames[n]); });
    }
    const std::uint32_t stored = store->texts.Add(data);
    if (stored == kNone)
        return; // no room for the data
    const auto size = static_cast<std::uint32_t>(data.size());

    const std::uint32_t found = FindValue(key, name);
    if (found != kNone) {
        ValueRecord& record = store->values[found];
        const bool wasRemoved = record.removed();
        record.data = stored;
        record.sizeAndRemoved = size;
        record.type = type;
        if (wasRemoved) {
            // made again: under the new spelling
            record.name = nameNumber;
            ++store->keys[key].valueCount;
        }
        return; // a value set again keeps the spelling it was made with, as in Windows
    }
    if (store->values.size() >= kNone)
        return;
    const auto value = static_cast<std::uint32_t>(store->values.size());
    store->values.push_back(ValueRecord{stored, size, nameNumber, type});
    KeyRecord& record = store->keys[key];
    if (record.lastValue == kNone)
        record.firstValue = value;
    else
        store->values[record.lastValue].next = value;
    record.lastValue = value;
    ++record.valueCount;
    ++record.valueSlots;

    if (record.valueSlots <= Store::kIndexedValues)
        return;
    auto hashOf = [this](std::uint32_t entry) {
        const auto [owner, v] = store->indexed[entry];
        return NameHash(owner, store->valueNames[store->values[v].name]);
    };
    auto index = [&](std::uint32_t v) {
        if (store->indexed.size() >= kNone)
            return;
        const auto entry = static_cast<std::uint32_t>(store->indexed.size());
        store->indexed.emplace_back(static_cast<std::uint32_t>(key), v);
        store->valueIndex.Insert(hashOf(entry), entry, hashOf);
    };
    if (record.valueSlots == Store::kIndexedValues + 1) {
        // From here on the key is looked up through the index.
        for (std::uint32_t at = record.firstValue; at != kNone; at = store->values[at].next)
            index(at);
    } else {
        index(value);
    }
}

void RegistryTree::RemoveSubkey(std::size_t parent, std::string_view name) {
    const std::size_t found = Subkey(parent, name);
    if (found != npos)
        store->keys[found].removed = true;
}

void RegistryTree::RemoveValue(std::size_t key, std::string_view name) {
    if (key >= store->keys.size())
        return;
    const std::uint32_t found = FindValue(key, name);
    if (found == kNone || store->values[found].removed())
        return;
    store->values[found].SetRemoved(true);
    --store->keys[key].valueCount;
}

void RegistryTree::SortSubkeys() {
    // Windows keeps a key's subkeys sorted by their names in capitals (its
    // upper-case table), compared as UTF-16 units. Plain ASCII names (nearly
    // all) are compared in place; only the others are turned into units first.
    std::vector<std::uint32_t>& children = store->children;
    children.assign(store->keys.size() - 1, 0);
    std::deque<Units> wide; // the names that are not plain ASCII, in capitals
    // Small entries (a key can have hundreds of thousands of subkeys): the
    // key, and for a name that is not plain ASCII its place in `wide`.
    struct Entry {
        std::uint32_t key;
        std::uint32_t units; // kNone for an ASCII name
    };
    auto less = [&](const Entry& a, const Entry& b) {
        const std::string_view an = KeyName(store->keys[a.key]);
        const std::string_view bn = KeyName(store->keys[b.key]);
        const std::size_t as = a.units == kNone ? an.size() : wide[a.units].size();
        const std::size_t bs = b.units == kNone ? bn.size() : wide[b.units].size();
        const std::size_t common = std::min(as, bs);
        for (std::size_t i = 0; i < common; ++i) {
            const char16_t x =
                a.units == kNone ? UpcaseAscii(static_cast<unsigned char>(an[i])) : wide[a.units][i];
            const char16_t y =
                b.units == kNone ? UpcaseAscii(static_cast<unsigned char>(bn[i])) : wide[b.units][i];
            if (x != y)
                return x < y;
        }
        return as < bs;
    };
    std::vector<Entry> order;
    std::uint32_t placed = 0;
    for (KeyRecord& key : store->keys) {
        key.childBegin = placed;
        order.clear();
        wide.clear();
        for (std::uint32_t sub = key.firstChild; sub != kNone; sub = store->keys[sub].nextSibling) {
            if (store->keys[sub].removed)
                continue;
            const std::string_view name = KeyName(store->keys[sub]);
            if (IsAscii(name)) {
                order.push_back({sub, kNone});
                continue;
            }
            AppendCapitals(name, codePage, wide.emplace_back());
            order.push_back({sub, static_cast<std::uint32_t>(wide.size() - 1)});
        }
        std::reverse(order.begin(), order.end()); // the list holds the latest first
        std::stable_sort(order.begin(), order.end(), less);
        for (const Entry& entry : order)
            children[placed++] = entry.key;
        key.childCount = placed - key.childBegin;
    }
}

} // namespace platform
