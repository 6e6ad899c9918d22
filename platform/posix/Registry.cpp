// The registry of the POSIX side: the file named by the registry variable
// (ProductNames.h), read
// once and kept while its path, size, time and the active code page stay the
// same. An open key holds on to the tree it was opened in, so a reload never
// pulls data away from under it.
#include "platform/Registry.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "RegistryFile.h"
#include "RegistryView.h"
#include "platform/Paths.h"
#include "platform/ProductNames.h"
#include "platform/Text.h"
#include "platform/Trust.h"

namespace platform {

struct RegistryKey::Impl {
    std::shared_ptr<const RegistryTree> tree;
    std::size_t key = RegistryTree::npos;
};

namespace {

struct LoadedRegistry {
    std::string path;
    off_t size = -1;
    struct timespec time = {};
    struct timespec changed = {};
    unsigned codePage = 0;
    std::shared_ptr<const RegistryTree> tree; // null when the file is no registry file
};

// Run as root, the installer takes from the registry file which folders it
// writes into and which rebuild tools it runs: a file that another user owns
// or could change or replace (a folder of theirs on its path) would steer
// it. Such a file is not read, and standard error says why; the registry is
// then empty. Checked at every reload.
bool TrustedWhenRoot(const char* path) {
    if (geteuid() != 0)
        return true;
    std::string absolute = path;
    if (absolute[0] != '/') {
        char* folder = getcwd(nullptr, 0);
        if (!folder) {
            std::fprintf(stderr, "%s: the registry file %s is not read: %s\n",
                         ProductNamesInUse().name.c_str(), platform::ShownText(path).c_str(),
                         std::strerror(errno));
            return false;
        }
        absolute = std::string(folder) + "/" + absolute;
        std::free(folder);
    }
    std::string why;
    if (IsTrustedFile(absolute, why))
        return true;
    std::fprintf(stderr, "%s: the registry file %s is not read: %s\n", ProductNamesInUse().name.c_str(),
                 platform::ShownText(path).c_str(), platform::ShownText(why).c_str());
    return false;
}

std::shared_ptr<const RegistryTree> MachineRegistry() {
    static LoadedRegistry loaded;
    const char* path = VariableValue(ProductNamesInUse().registryVariable);
    if (!path || !*path)
        return nullptr;
    struct stat info;
    if (stat(path, &info) != 0 || !S_ISREG(info.st_mode))
        return nullptr;
    unsigned codePage = ActiveCodePage();
    // The change time moves with the owner and the mode as well, which decide
    // whether root may read the file.
    if (loaded.path == path && loaded.size == info.st_size && loaded.time.tv_sec == info.st_mtim.tv_sec &&
        loaded.time.tv_nsec == info.st_mtim.tv_nsec && loaded.changed.tv_sec == info.st_ctim.tv_sec &&
        loaded.changed.tv_nsec == info.st_ctim.tv_nsec && loaded.codePage == codePage)
        return loaded.tree;

    auto tree = std::make_shared<RegistryTree>(codePage);
    loaded.path = path;
    loaded.size = info.st_size;
    loaded.time = info.st_mtim;
    loaded.changed = info.st_ctim;
    loaded.codePage = codePage;
    loaded.tree = nullptr;
    if (!TrustedWhenRoot(path))
        return nullptr;
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    DescriptorSource file(fd);
    // The reader takes the file in pieces: a file that is no registry file
    // (a huge file of zeros) is refused after its first kilobytes.
    const bool read = ParseRegistry(file, *tree, codePage);
    close(fd);
    loaded.tree = read ? std::move(tree) : nullptr;
    return loaded.tree;
}

} // namespace

std::size_t FindMachineKey32(const RegistryTree& tree, const std::string& path) {
    // Split at every backslash that is a character of its own: under code
    // page 932 the trail byte of a double-byte character (ソ is 83 5C) is not.
    std::vector<std::string> parts = SplitPathNames(path, "\\", tree.CodePage() == 932 ? 932 : 65001);
    if (parts.size() > 1 && parts.back().empty())
        parts.pop_back(); // one trailing backslash
    if (parts.size() == 1 && parts[0].empty())
        return RegistryTree::root;
    for (const std::string& part : parts)
        if (part.empty())
            return RegistryTree::npos;

    std::size_t key = RegistryTree::root;
    std::size_t first = 0;
    if (tree.SameName(parts[0], "SOFTWARE") &&
        (parts.size() < 2 || !tree.SameName(parts[1], "Wow6432Node"))) {
        std::size_t wow = tree.Subkey(tree.Subkey(RegistryTree::root, "SOFTWARE"), "Wow6432Node");
        if (wow != RegistryTree::npos) {
            key = wow;
            first = 1;
        }
    }
    for (std::size_t i = first; i < parts.size() && key != RegistryTree::npos; ++i)
        key = tree.Subkey(key, parts[i]);
    return key;
}

RegistryKey::RegistryKey() = default;
RegistryKey::~RegistryKey() = default;
RegistryKey::RegistryKey(RegistryKey&&) noexcept = default;
RegistryKey& RegistryKey::operator=(RegistryKey&&) noexcept = default;

bool RegistryKey::OpenMachineKey(const std::string& path) {
    Close();
    std::shared_ptr<const RegistryTree> tree = MachineRegistry();
    if (!tree)
        return false;
    std::size_t key = FindMachineKey32(*tree, path);
    if (key == RegistryTree::npos)
        return false;
    impl = std::make_unique<Impl>();
    impl->tree = std::move(tree);
    impl->key = key;
    return true;
}

bool RegistryKey::OpenSubkey(const RegistryKey& parent, const std::string& name) {
    if (&parent == this)
        return false;
    Close();
    if (!parent.impl || name.empty())
        return false;
    const std::size_t key = parent.impl->tree->Subkey(parent.impl->key, name);
    if (key == RegistryTree::npos)
        return false;
    impl = std::make_unique<Impl>();
    impl->tree = parent.impl->tree;
    impl->key = key;
    return true;
}

bool RegistryKey::IsOpen() const {
    return impl != nullptr;
}

void RegistryKey::Close() {
    impl.reset();
}

RegistryKey::EnumResult RegistryKey::EnumerateSubkey(std::uint32_t index, std::string& name,
                                                     std::uint32_t maxLength) const {
    if (!impl)
        return EnumResult::Failed;
    const RegistryTree::KeyView key = impl->tree->Key(impl->key);
    if (index >= key.subkeys.size())
        return EnumResult::NoMoreItems;
    const std::string_view found = impl->tree->Key(key.subkeys[index]).name;
    if (found.size() >= maxLength)
        return EnumResult::Failed; // no room for the terminator
    name = found;
    return EnumResult::Ok;
}

bool RegistryKey::QueryValue(const std::string& valueName, char* buffer, std::uint32_t& size) const {
    if (!impl)
        return false;
    const std::optional<RegistryValue> value = impl->tree->Value(impl->key, valueName);
    if (!value)
        return false;
    if (value->data.size() > size) {
        size = static_cast<std::uint32_t>(value->data.size());
        return false;
    }
    if (!value->data.empty())
        std::memcpy(buffer, value->data.data(), value->data.size());
    size = static_cast<std::uint32_t>(value->data.size());
    return true;
}

} // namespace platform
