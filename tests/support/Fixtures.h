// Shared test fixtures: temporary folders, files, environment variables and
// the active code page.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>

#include "platform/Paths.h"
#include "platform/Text.h"

namespace testsupport {

// A fresh folder under the system's temporary folder, removed with all its
// contents when the object goes. path() ends with the native separator.
class TempFolder {
public:
    TempFolder() {
        std::random_device rd;
        auto base = std::filesystem::temp_directory_path();
        for (;;) {
            auto candidate = base / ("quarnel-test-" + std::to_string(rd()));
            std::error_code ec;
            if (std::filesystem::create_directory(candidate, ec)) {
                root = candidate;
                break;
            }
        }
    }
    ~TempFolder() {
        std::error_code ec;
        // Read-only files and folders made by a test must not stop the clean-up.
        for (auto& entry : std::filesystem::recursive_directory_iterator(root, ec))
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(root, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder with a trailing separator.
    std::string path() const { return root.string() + platform::Separator(); }
    // `relative` below the folder; '/' in `relative` becomes the native separator.
    std::string operator/(const std::string& relative) const { return Native(path() + relative); }

    static std::string Native(std::string p) {
        for (char& c : p)
            if (c == '/' || c == '\\')
                c = platform::Separator();
        return p;
    }

private:
    std::filesystem::path root;
};

// Writes `bytes` to `path`, creating the parent folders.
// A folder name written in a package file with `\`, as the installer reads
// it: the same on Windows, with `/` on POSIX (ASCII names only).
inline std::string PackageFolderName(std::string name) {
#ifndef _WIN32
    std::replace(name.begin(), name.end(), '\\', '/');
#endif
    return name;
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::filesystem::path p(path);
    if (p.has_parent_path())
        std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The whole file, or nullopt when it cannot be read.
inline std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Sets an environment variable of this process; nullopt removes it.
void SetEnvironment(const std::string& name, const std::optional<std::string>& value);

// Sets (or, with nullopt, removes) an environment variable for the life of
// the object and puts the old value back afterwards.
class ScopedEnv {
public:
    ScopedEnv(std::string name, std::optional<std::string> value) : name(std::move(name)) {
        if (const char* old = std::getenv(this->name.c_str()))
            saved = old;
        Set(value);
    }
    ~ScopedEnv() { Set(saved); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void Set(const std::optional<std::string>& value) { SetEnvironment(name, value); }
    std::string name;
    std::optional<std::string> saved;
};

// Makes `codePage` the active code page (platform::SetActiveCodePage) for
// the life of the object; afterwards the system's own applies again.
class ScopedCodePage {
public:
    explicit ScopedCodePage(unsigned codePage) { platform::SetActiveCodePage(codePage); }
    ~ScopedCodePage() { platform::SetActiveCodePage(0); }
    ScopedCodePage(const ScopedCodePage&) = delete;
    ScopedCodePage& operator=(const ScopedCodePage&) = delete;
};

} // namespace testsupport
