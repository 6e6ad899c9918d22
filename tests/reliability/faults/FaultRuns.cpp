#include "FaultRuns.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace faults {

FaultRun RunWithFaults(const std::string& program, const std::string& target,
                       const std::string& workingFolder, const std::map<std::string, std::string>& settings,
                       int limitSeconds) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        if (name != "LD_PRELOAD" && name != "ASAN_OPTIONS" && name.compare(0, 14, "QUARNEL_FAULT_") != 0)
            environment.push_back(text);
    }
    environment.push_back(std::string("LD_PRELOAD=") + IO_FAULTS_LIBRARY);
    // An ASan build wants its runtime loaded first; the library does not mind.
    const char* asan = std::getenv("ASAN_OPTIONS");
    environment.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":verify_asan_link_order=0");
    rlim_t openFiles = 0;
    for (const auto& [name, value] : settings) {
        if (name == kOpenFilesLimit)
            openFiles = static_cast<rlim_t>(std::stoul(value));
        else
            environment.push_back(name + "=" + value);
    }
    std::vector<char*> envp;
    for (std::string& text : environment)
        envp.push_back(text.data());
    envp.push_back(nullptr);
    const std::string argument = "/p" + target;

    FaultRun run;
    // Standard error goes to a file of its own outside the target, read back
    // after the run.
    char errorsPath[] = "/tmp/quarnel-fault-errors-XXXXXX";
    const int errorsFd = mkstemp(errorsPath);
    if (errorsFd < 0)
        return run;
    const pid_t pid = fork();
    if (pid == 0) {
        if (dup2(errorsFd, 2) < 0 || chdir(workingFolder.c_str()) != 0)
            _exit(127);
        const rlimit limit{openFiles, openFiles};
        if (openFiles != 0 && setrlimit(RLIMIT_NOFILE, &limit) != 0)
            _exit(127);
        execle(program.c_str(), program.c_str(), argument.c_str(), static_cast<char*>(nullptr), envp.data());
        _exit(127);
    }
    close(errorsFd);
    if (pid < 0) {
        unlink(errorsPath);
        return run;
    }
    run.started = true;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (std::chrono::steady_clock::now() > deadline) {
            run.hung = true;
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (auto errors = testsupport::ReadFile(errorsPath))
        run.errors = *errors;
    unlink(errorsPath);
    if (WIFSIGNALED(status)) {
        run.killed = true;
        run.signal = WTERMSIG(status);
    } else if (WIFEXITED(status)) {
        run.exitCode = WEXITSTATUS(status);
    }
    return run;
}

const std::map<std::string, std::string>& HarnessPackage() {
    static const std::map<std::string, std::string> files = [] {
        std::map<std::string, std::string> all = PackageFiles();
        // A folder the target does not have yet, and a file that takes
        // several reads and writes.
        std::string table;
        for (int i = 0; i < 200 * 1024; ++i)
            table.push_back(static_cast<char>('a' + i % 23));
        all["Data/new/table.bin"] = table;
        return all;
    }();
    return files;
}

const std::map<std::string, std::string>& HarnessInstalled() {
    static const std::map<std::string, std::string> files = [] {
        std::map<std::string, std::string> all = InstalledFiles();
        all["Protocol/ProtocolInstaller.txt"] = ""; // an earlier run's success
        return all;
    }();
    return files;
}

bool IsTemporaryName(const std::string& relative) {
    const std::string name = fs::path(relative).filename().string();
    return name.size() == 20 && name.compare(0, 14, ".quarnel-copy-") == 0;
}

HarnessFixture::HarnessFixture() : ProgramPackage("Editor 5") {
    for (const auto& [name, bytes] : HarnessPackage())
        treefixtures::Put(package / ("SRC/Tavorin/" + name), bytes, -2);
    ResetTarget();
    outsideBefore = Outside();
}

void HarnessFixture::ResetTarget() {
    std::error_code ec;
    fs::remove_all(target, ec);
    for (const auto& [name, bytes] : HarnessInstalled())
        treefixtures::Put(Target(name), bytes, -10);
}

// Each file outside the target by its size and last-write time, read whole
// only when small: the program's copy in the package is not read every run.
std::map<std::string, std::string> HarnessFixture::Outside() const {
    std::map<std::string, std::string> files;
    const std::string inTarget = fs::path(target).filename().string() + "/";
    for (const auto& [root, label] : {std::make_pair(std::string(package.path()), std::string("package/")),
                                      std::make_pair(std::string(targets.path()), std::string("targets/"))}) {
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(root, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            const std::string relative = fs::relative(it->path(), root, ec).generic_string();
            if (label == "targets/" && (relative + "/").compare(0, inTarget.size(), inTarget) == 0) {
                it.disable_recursion_pending();
                continue;
            }
            struct stat st {};
            if (lstat(it->path().c_str(), &st) != 0)
                continue;
            std::string facts = std::to_string(st.st_mode) + " " + std::to_string(st.st_size) + " " +
                                std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
            if (S_ISREG(st.st_mode) && st.st_size < 64 * 1024) {
                auto bytes = testsupport::ReadFile(it->path().string());
                facts += " " + (bytes ? *bytes : std::string("<unreadable>"));
            }
            files[label + relative] = facts;
        }
    }
    return files;
}

std::vector<std::string> HarnessFixture::Check(const FaultRun& run, bool allowTemporary, bool outcome) const {
    std::vector<std::string> violations;
    if (!run.started)
        violations.push_back("the installer did not start");
    if (run.hung)
        violations.push_back("hung");
    if (run.killed && run.signal != SIGKILL)
        violations.push_back("crashed with signal " + std::to_string(run.signal));
    const std::string marker = "Protocol/ProtocolInstaller.txt";
    const auto now = Snapshot(target);
    const bool markerThere = now.count(marker) != 0;
    bool allNew = true;
    for (const auto& [name, bytes] : HarnessPackage()) {
        const auto found = now.find(name);
        if (found == now.end() || found->second != bytes)
            allNew = false;
    }
    // A marker that cannot be made keeps the copy's exit code 0, but the run
    // must say so on standard error.
    const bool markerRefusalSaid = run.errors.find("the marker ") != std::string::npos &&
                                   run.errors.find(" could not be made") != std::string::npos;
    if (outcome && !run.killed && run.exitCode == 0 && (!allNew || (!markerThere && !markerRefusalSaid)))
        violations.push_back(allNew ? "exit 0 without the marker, and nothing said"
                                    : "exit 0 with a package file missing or different");
    // An earlier run's marker that cannot be removed stops the run before it
    // copies: the marker then still stands over the untouched earlier install,
    // and the run says why.
    const bool stoppedAtOldMarker =
        now == HarnessInstalled() && run.errors.find("the old marker ") != std::string::npos;
    if (outcome && !run.killed && run.exitCode != 0 && markerThere && !stoppedAtOldMarker)
        violations.push_back("exit " + std::to_string(run.exitCode) + " with the marker there");
    // Killed before the earlier run's marker went, the target is as it was.
    if (outcome && run.killed && markerThere && !allNew && now != HarnessInstalled())
        violations.push_back("killed with the marker there but not every file new");
    for (const auto& [name, bytes] : now) {
        const auto package = HarnessPackage().find(name);
        const auto installed = HarnessInstalled().find(name);
        if (package == HarnessPackage().end() && installed == HarnessInstalled().end()) {
            if (!(allowTemporary && IsTemporaryName(name)))
                violations.push_back("stray file " + name);
            continue;
        }
        const bool isNew = package != HarnessPackage().end() && bytes == package->second;
        const bool isOld = installed != HarnessInstalled().end() && bytes == installed->second;
        if (!isNew && !isOld)
            violations.push_back("torn file " + name);
    }
    for (const auto& [name, bytes] : HarnessInstalled()) {
        if (name != marker && !now.count(name))
            violations.push_back("lost file " + name);
    }
    if (Outside() != outsideBefore)
        violations.push_back("something outside the target changed");
    return violations;
}

} // namespace faults
