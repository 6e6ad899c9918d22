// Package and target trees for engine and end-to-end tests: files with
// chosen contents and last-write times, the stand-in rebuild tool, and what
// it recorded.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Files.h"
#include "platform/Paths.h"
#include "support/Fixtures.h"

namespace treefixtures {

namespace fs = std::filesystem;

// A whole-second time two days ago; files get it plus an offset in hours, so
// "newer" and "older" are far apart on every file system.
inline fs::file_time_type BaseTime() {
    static const fs::file_time_type base = [] {
        const auto now = fs::file_time_type::clock::now() - std::chrono::hours(48);
        return std::chrono::time_point_cast<std::chrono::seconds>(now);
    }();
    return base;
}

inline fs::file_time_type TimeAt(int hours) {
    return BaseTime() + std::chrono::hours(hours);
}

// Writes `bytes` to `path` (parents made) with the time BaseTime() + hours.
inline void Put(const std::string& path, const std::string& bytes, int hours = 0) {
    testsupport::WriteFile(path, bytes);
    fs::last_write_time(path, TimeAt(hours));
}

inline void SetHours(const std::string& path, int hours) {
    fs::last_write_time(path, TimeAt(hours));
}

inline std::string Contents(const std::string& path) {
    auto bytes = testsupport::ReadFile(path);
    return bytes ? *bytes : "<missing>";
}

inline bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

// A folder below `base` (which ends with a separator) whose path, with its
// trailing separator, is `length` characters long, in levels of at most 150
// characters; made on disk when `make` is set.
inline std::string FolderOfLength(const std::string& base, std::size_t length, bool make = true) {
    const char sep = platform::Separator();
    std::string folder = base;
    EXPECT_GE(length, folder.size() + 2);
    char letter = 'a';
    while (length - folder.size() > 151)
        folder += std::string(150, letter++) + sep;
    folder += std::string(length - folder.size() - 1, letter) + sep;
    if (make)
        fs::create_directories(folder);
    return folder;
}

// The names of `folder` in the order the installer's listing yields them.
inline std::vector<std::string> ListingOrder(const std::string& folder) {
    std::vector<std::string> names;
    platform::FolderListing listing;
    if (listing.Open(folder)) {
        platform::FolderEntry entry;
        while (listing.Next(entry))
            if (entry.name != "." && entry.name != "..")
                names.push_back(entry.name);
    }
    return names;
}

// A destination that no copy can replace: a folder, holding a file, where a
// file is to go. Its time is made old so that it never counts as newer
// (Windows cannot open a folder for the time comparison and cannot set its
// time this way either; there it never counts as newer anyway).
inline void BlockCopy(const std::string& destination) {
    testsupport::WriteFile(destination + "/keep", "x");
    std::error_code ec;
    fs::last_write_time(destination, TimeAt(-100), ec);
}

// Puts the stand-in rebuild tool into `folder` as Kelvost.exe.
inline void InstallFakeTool(const std::string& folder) {
    fs::create_directories(folder);
    fs::copy_file(FAKE_KELVOST_BINARY, fs::path(folder) / "Kelvost.exe",
                  fs::copy_options::overwrite_existing);
}

// The tool's record: one entry per run, each the list of its lines.
inline std::vector<std::vector<std::string>> ToolRuns(const std::string& record) {
    std::vector<std::vector<std::string>> runs;
    auto bytes = testsupport::ReadFile(record);
    if (!bytes)
        return runs;
    std::string line;
    for (char c : *bytes) {
        if (c == '\r')
            continue;
        if (c != '\n') {
            line += c;
            continue;
        }
        if (line.rfind("arg0=", 0) == 0)
            runs.emplace_back();
        if (!runs.empty())
            runs.back().push_back(line);
        line.clear();
    }
    return runs;
}

// The arguments after the program's name, and the working folder, of one run.
struct ToolRun {
    std::vector<std::string> arguments;
    std::string workingFolder;
    bool finished = false;
};

inline ToolRun ParseRun(const std::vector<std::string>& lines) {
    ToolRun run;
    for (const auto& line : lines) {
        if (line.rfind("arg", 0) == 0 && line.rfind("arg0=", 0) != 0)
            run.arguments.push_back(line.substr(line.find('=') + 1));
        else if (line.rfind("cwd=", 0) == 0)
            run.workingFolder = line.substr(4);
        else if (line == "finished")
            run.finished = true;
    }
    return run;
}

// True when two paths name the same folder or file. (fs::equivalent cannot
// tell under mingw: its file ids are all zero.)
inline bool SamePath(const std::string& a, const std::string& b) {
    auto normal = [](const std::string& path) {
        std::error_code ec;
        fs::path canonical = fs::weakly_canonical(path, ec);
        std::string text = (ec ? fs::path(path) : canonical).make_preferred().string();
        while (text.size() > 1 && (text.back() == '/' || text.back() == '\\'))
            text.pop_back();
        return text;
    };
    return normal(a) == normal(b);
}

} // namespace treefixtures
