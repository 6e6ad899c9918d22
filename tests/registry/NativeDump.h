// The POSIX reader's dump of a registry file, in the canonical form of
// RegistryDump.h.
#pragma once

#include <string>
#include <string_view>

#include "RegistryDump.h"
#include "platform/posix/CodePage.h"
#include "platform/posix/RegistryFile.h"
#include "platform/posix/RegistryView.h"

namespace registrydiff {

// Goes depth first, one stack frame per key level. Visiting order does not show in the result,
// because Dump::Text sorts the lines. Paths grow from "" to "A" to "A\B".
inline void DumpTreeKey(const platform::RegistryTree& tree, std::size_t key, const std::string& path,
                        Dump& dump) {
    // The root gets no K line of its own, but its values are still dumped, with an empty path.
    if (!path.empty())
        dump.Key(path);
    const platform::RegistryTree::KeyView view = tree.Key(key);
    for (const platform::RegistryValue value : view.values)
        dump.Value(path, std::string(value.name), value.type, std::string(value.data));
    for (std::size_t sub : view.subkeys) {
        const std::string name(tree.Key(sub).name);
        DumpTreeKey(tree, sub, path.empty() ? name : path + "\\" + name, dump);
    }
}

// Whether a name below `key` (UTF-8) holds a character code page 932 lacks.
inline bool LossyNames(const platform::RegistryTree& tree, std::size_t key) {
    auto lossy = [](std::string_view name) {
        using platform::codepage::Convert;
        const auto windows = platform::codepage::Unconvertible::AsWindows;
        // A character the code page lacks becomes '?' here, so the way back gives a different
        // name: "é" returns as "?".
        const std::string sjis =
            Convert(name, platform::codepage::kUtf8, platform::codepage::kShiftJis, windows);
        return Convert(sjis, platform::codepage::kShiftJis, platform::codepage::kUtf8, windows) != name;
    };
    const platform::RegistryTree::KeyView view = tree.Key(key);
    for (const platform::RegistryValue value : view.values)
        if (lossy(value.name))
            return true;
    // Each subkey's name is tested by its parent, so the name of the starting key itself is not.
    for (std::size_t sub : view.subkeys)
        if (lossy(tree.Key(sub).name) || LossyNames(tree, sub))
            return true;
    return false;
}

// The dump of `bytes` read as a registry file in both narrow code pages.
inline std::string NativeDump(std::string_view bytes) {
    std::string out;
    bool lossy = false;
    // 65001 has to come first: lossy is worked out on its UTF-8 names and then decides the 932
    // part.
    for (unsigned codePage : {65001u, 932u}) {
        platform::RegistryTree tree;
        Dump dump;
        // Stays npos when parsing fails or the key is absent; the part is then just its "codepage"
        // line.
        std::size_t root = platform::RegistryTree::npos;
        if (platform::ParseRegistryText(bytes, tree, codePage)) {
            root = platform::FindMachineKey32(tree, "SOFTWARE\\QuarnelDiff");
            if (root != platform::RegistryTree::npos)
                DumpTreeKey(tree, root, "", dump);
        }
        if (codePage == 65001)
            lossy = root != platform::RegistryTree::npos && LossyNames(tree, root);
        out += codePage == 932 && lossy ? kLossyNames : dump.Text(codePage);
    }
    return out;
}

} // namespace registrydiff
