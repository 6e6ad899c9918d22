// The registry-file reader over any bytes, in all three formats (the seeds
// hold one file of each). Odd-sized inputs are read for code page 932, even
// ones for UTF-8, so that both conversions of Unicode files run.
//
// Besides memory errors and hangs (the reader promises time linear in the
// size), a run fails when the tree does not hold together: a subkey index
// out of range, a subkey or value that its own name does not find again, or
// a refused file that left keys behind; or when it holds what Windows cannot:
// a name with a NUL in it, a key name over 255 UTF-16 units, a value name
// over 16,383, a key more than 512 levels below the root.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "CodePage.h"
#include "RegistryFile.h"
#include "RegistryView.h"
#include "tests/fuzz/FuzzContract.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const unsigned codePage = (size & 1) ? 932 : 65001;
    platform::RegistryTree tree;
    const bool known = platform::ParseRegistryText(bytes, tree, codePage);
    if (tree.CodePage() != codePage)
        Fail("the tree does not carry the code page it was read for");
    if (tree.KeyCount() == 0)
        Fail("the tree lacks its root key");
    if (!known && (tree.KeyCount() != 1 || !tree.Key(platform::RegistryTree::root).values.empty()))
        Fail("a refused file left keys or values behind");

    // A name's length in UTF-16 units, as Windows counts it.
    auto units = [codePage](std::string_view name) {
        using namespace platform::codepage;
        return Convert(name, codePage == 932 ? kShiftJis : kUtf8, kUtf16Le, Unconvertible::AsWindows).size() /
               2;
    };
    std::vector<std::size_t> depth(tree.KeyCount(), 0);
    for (std::size_t k = 0; k < tree.KeyCount(); ++k) {
        const platform::RegistryTree::KeyView key = tree.Key(k);
        for (std::size_t sub : key.subkeys) {
            if (sub == 0 || sub >= tree.KeyCount())
                Fail("a subkey index out of range");
            if (tree.Subkey(k, tree.Key(sub).name) != sub)
                Fail("a subkey is not found by its own name");
            depth[sub] = depth[k] + 1;
            if (depth[sub] > 512)
                Fail("a key more than 512 levels below the root");
            const std::string_view name = tree.Key(sub).name;
            if (name.find('\0') != std::string_view::npos || units(name) > 255)
                Fail("a key name Windows cannot hold");
        }
        for (const platform::RegistryValue value : key.values) {
            const std::optional<platform::RegistryValue> found = tree.Value(k, value.name);
            if (!found || found->data != value.data || found->type != value.type)
                Fail("a value is not found by its own name");
            if (value.name.find('\0') != std::string_view::npos || units(value.name) > 16383)
                Fail("a value name Windows cannot hold");
        }
    }

    // The lookups the installer makes, and one along the file's first path.
    platform::FindMachineKey32(tree, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall");
    platform::FindMachineKey32(tree, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\");
    platform::FindMachineKey32(tree, "");
    platform::FindMachineKey32(tree, "\\");
    std::string path;
    for (std::size_t k = platform::RegistryTree::root; !tree.Key(k).subkeys.empty();) {
        k = tree.Key(k).subkeys.front();
        path += (path.empty() ? "" : "\\") + std::string(tree.Key(k).name);
    }
    if (!path.empty())
        platform::FindMachineKey32(tree, path);
    return 0;
}
