// The registry of the POSIX side: the file named by QUARNEL_REGISTRY, read
// once and kept while its path, size, time and the active code page stay the
// same. An open key holds on to the tree it was opened in, so a reload never
// pulls data away from under it.
#include "platform/Registry.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "RegistryFile.h"
#include "platform/Text.h"

namespace platform {

struct RegistryKey::Impl {
    std::shared_ptr<const RegistryTree> tree;
    std::size_t key = RegistryTree::npos;
};

namespace {

constexpr std::size_t kHeaderBytes = 4096; // enough for any registry file's first line
constexpr std::size_t kChunk = 1 << 20;

struct LoadedRegistry {
    std::string path;
    off_t size = -1;
    struct timespec time = {};
    unsigned codePage = 0;
    std::shared_ptr<const RegistryTree> tree; // null when the file is no registry file
};

// Reads the file into `bytes` in one piece of its own size, after its first
// kilobytes showed a registry file: anything else (a huge file of zeros) is
// refused without being read. False when the file cannot be read or is no
// registry file.
bool ReadRegistryFile(const char* path, off_t size, std::string& bytes) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};
    auto readSome = [fd](char* to, std::size_t count) -> ssize_t {
        ssize_t got;
        do
            got = read(fd, to, count);
        while (got < 0 && errno == EINTR);
        return got;
    };
    auto readFull = [&readSome](std::string& into, std::size_t from) -> bool {
        // Fills `into` from offset `from` up to its size or the end of file,
        // and cuts it to what was read.
        std::size_t have = from;
        while (have < into.size()) {
            const ssize_t got = readSome(&into[have], std::min(into.size() - have, kChunk));
            if (got < 0)
                return false;
            if (got == 0)
                break;
            have += static_cast<std::size_t>(got);
        }
        into.resize(have);
        return true;
    };
    bytes.assign(kHeaderBytes, '\0');
    if (!readFull(bytes, 0) || !IsRegistryFileStart(bytes))
        return false;
    if (bytes.size() < kHeaderBytes)
        return true; // the whole file
    // The rest, into one buffer of the file's size (one byte more shows the
    // end); a file that grew since stat is read on in doubled steps.
    std::size_t want =
        std::max<std::size_t>(static_cast<std::size_t>(std::max<off_t>(size, 0)), kHeaderBytes) + 1;
    for (;;) {
        const std::size_t have = bytes.size();
        bytes.resize(want);
        if (!readFull(bytes, have))
            return false;
        if (bytes.size() < want)
            return true; // the end of the file
        want *= 2;
    }
}

std::shared_ptr<const RegistryTree> MachineRegistry() {
    static LoadedRegistry loaded;
    const char* path = std::getenv("QUARNEL_REGISTRY");
    if (!path || !*path)
        return nullptr;
    struct stat info;
    if (stat(path, &info) != 0 || !S_ISREG(info.st_mode))
        return nullptr;
    unsigned codePage = ActiveCodePage();
    if (loaded.path == path && loaded.size == info.st_size && loaded.time.tv_sec == info.st_mtim.tv_sec &&
        loaded.time.tv_nsec == info.st_mtim.tv_nsec && loaded.codePage == codePage)
        return loaded.tree;

    std::string bytes;
    auto tree = std::make_shared<RegistryTree>(codePage);
    loaded.path = path;
    loaded.size = info.st_size;
    loaded.time = info.st_mtim;
    loaded.codePage = codePage;
    loaded.tree = nullptr;
    if (!ReadRegistryFile(path, info.st_size, bytes))
        return nullptr;
    loaded.tree = ParseRegistryText(bytes, *tree, codePage) ? std::move(tree) : nullptr;
    return loaded.tree;
}

} // namespace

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
    const RegistryTreeKey& key = impl->tree->Key(impl->key);
    if (index >= key.subkeys.size())
        return EnumResult::NoMoreItems;
    const std::string& found = impl->tree->Key(key.subkeys[index]).name;
    if (found.size() >= maxLength)
        return EnumResult::Failed; // no room for the terminator
    name = found;
    return EnumResult::Ok;
}

bool RegistryKey::QueryValue(const std::string& valueName, char* buffer, std::uint32_t& size) const {
    if (!impl)
        return false;
    const RegistryValue* value = impl->tree->Value(impl->key, valueName);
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
