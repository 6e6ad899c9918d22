/*
 * Keeps one process-wide store of settings files that fills only while a SettingsRun is open, so
 * lookups during a run share one snapshot. The outermost SettingsRun opens the store and its
 * destructor empties it. In between, ReadRunSettings, HoldRunSettings and AddRunSettingsFile fill
 * it, RunSettingsFile answers from it, and RunSettingsUnchanged compares it with the disk. One
 * mutex guards the store, and files are read outside it.
 */
#include "installer/package/SettingsFiles.h"

#include <mutex>
#include <utility>
#include <vector>

#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/SamePath.h"

namespace {

struct Run {
    std::mutex mutex;
    bool open = false;
    std::vector<std::shared_ptr<const HeldSettingsFile>> files;
};

// The static is built on first use, so initialisation order does not matter. FindHeld and Add take
// no lock: their caller must already hold run.mutex.
Run& TheRun() {
    static Run run;
    return run;
}

std::shared_ptr<const HeldSettingsFile> FindHeld(const Run& run, const std::string& path) {
    for (const auto& file : run.files)
        if (platform::SamePath(file->path, path))
            return file;
    return nullptr;
}

void Add(Run& run, std::shared_ptr<const HeldSettingsFile> file) {
    for (auto& held : run.files) {
        if (platform::SamePath(held->path, file->path)) {
            // Replacing in place keeps one entry per path; a reader still holding the old file
            // keeps it alive through its shared_ptr.
            held = std::move(file);
            return;
        }
    }
    run.files.push_back(std::move(file));
}

} // namespace

std::shared_ptr<const HeldSettingsFile> SettingsFileFromBytes(const std::string& path, std::string bytes) {
    auto file = std::make_shared<HeldSettingsFile>();
    file->path = path;
    file->present = true;
    // Must come before the move below, which gives the bytes away.
    file->parse = platform::ParseProfile(bytes);
    file->bytes = std::move(bytes);
    return file;
}

std::shared_ptr<const HeldSettingsFile> ReadSettingsFileOnce(const std::string& path, std::string& why) {
    std::string bytes;
    std::string error;
    switch (platform::ReadSettingsFile(path, bytes, error)) {
    case platform::SettingsFileRead::Read:
        return SettingsFileFromBytes(path, std::move(bytes));
    case platform::SettingsFileRead::NoFile: {
        // An absent file is a result, not an error: present stays false, parse null, and why
        // untouched.
        auto file = std::make_shared<HeldSettingsFile>();
        file->path = path;
        return file;
    }
    case platform::SettingsFileRead::Failed:
        break;
    }
    why = "the settings file " + path + " cannot be read: " + error;
    return nullptr;
}

SettingsRun::SettingsRun() {
    Run& run = TheRun();
    std::lock_guard<std::mutex> lock(run.mutex);
    // An inner run finds open already true and gets false here, so its destructor leaves the outer
    // run's files alone.
    outermost = !run.open;
    run.open = true;
}

SettingsRun::~SettingsRun() {
    if (!outermost)
        return;
    Run& run = TheRun();
    std::lock_guard<std::mutex> lock(run.mutex);
    run.open = false;
    run.files.clear();
}

void HoldRunSettings(const std::string& path, std::string bytes) {
    Run& run = TheRun();
    std::lock_guard<std::mutex> lock(run.mutex);
    if (run.open)
        Add(run, SettingsFileFromBytes(path, std::move(bytes)));
}

bool ReadRunSettings(const std::string& packageFolder, std::string& why) {
    for (const char* name : {"Install", "Extend"}) {
        std::string path;
        if (!platform::MakePath(path, "", packageFolder, name, ".INI") || !platform::FindFileAnyCase(path))
            continue;
        // Bytes given earlier through HoldRunSettings win over the disk. Without an open run this
        // is null, so the file is read and then dropped.
        if (RunSettingsFile(path))
            continue;
        auto file = ReadSettingsFileOnce(path, why);
        if (!file)
            return false;
        AddRunSettingsFile(std::move(file));
    }
    return true;
}

std::shared_ptr<const HeldSettingsFile> RunSettingsFile(const std::string& path) {
    Run& run = TheRun();
    std::lock_guard<std::mutex> lock(run.mutex);
    return run.open ? FindHeld(run, path) : nullptr;
}

void AddRunSettingsFile(std::shared_ptr<const HeldSettingsFile> file) {
    Run& run = TheRun();
    std::lock_guard<std::mutex> lock(run.mutex);
    if (run.open)
        Add(run, std::move(file));
}

bool RunSettingsUnchanged(std::string& why) {
    std::vector<std::shared_ptr<const HeldSettingsFile>> files;
    {
        Run& run = TheRun();
        std::lock_guard<std::mutex> lock(run.mutex);
        // Copies only the pointers, so the disk reads below run without the lock.
        files = run.files;
    }
    for (const auto& held : files) {
        std::string bytes;
        std::string error;
        const platform::SettingsFileRead read = platform::ReadSettingsFile(held->path, bytes, error);
        if (read == platform::SettingsFileRead::Failed) {
            why = "the settings file " + held->path + " cannot be read any more: " + error;
            return false;
        }
        const bool present = read == platform::SettingsFileRead::Read;
        // The flag tells an empty file from an absent one, since neither has bytes to compare.
        if (present != held->present || bytes != held->bytes) {
            why = "the settings file " + held->path +
                  " changed while the installer ran; the run used it as it was when the run started";
            return false;
        }
    }
    return true;
}
