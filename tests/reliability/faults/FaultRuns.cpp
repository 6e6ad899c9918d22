/*
 * Starts a program as a child process with the fault library preloaded, gathers how it ended and
 * what it wrote, then judges the files it left behind. The fixture fills a package and a target
 * and keeps a picture of everything outside the target. The checks compare a fresh snapshot of the
 * target with two maps, the package's files and those installed before, and collect violations as
 * texts instead of stopping at the first. They take the run to have started from the installed
 * map, so ResetTarget has to come before each further run on the same fixture.
 */
#include "FaultRuns.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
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
    return RunProgramWithFaults(program, {"/p" + target}, workingFolder, settings, limitSeconds);
}

// The strings for execve are all built before the fork, so the child only makes plain system
// calls. When a temporary file or the fork fails, the result comes back with `started` still
// false, which CheckFiles reports.
FaultRun RunProgramWithFaults(const std::string& program, const std::vector<std::string>& arguments,
                              const std::string& workingFolder,
                              const std::map<std::string, std::string>& settings, int limitSeconds) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        // Inherited fault settings are dropped (the prefix is 14 characters long), so only those
        // in `settings` act on the run. The other two variables are added again below; left in,
        // they would stand in the environment twice.
        if (name != "LD_PRELOAD" && name != "ASAN_OPTIONS" && name.compare(0, 14, "QUARNEL_FAULT_") != 0)
            environment.push_back(text);
    }
    environment.push_back(std::string("LD_PRELOAD=") + IO_FAULTS_LIBRARY);
    // An ASan build wants its runtime loaded first; the library does not mind.
    const char* asan = std::getenv("ASAN_OPTIONS");
    // The caller's own options are kept and ours goes last. With none set the value is just
    // ":verify_asan_link_order=0".
    environment.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":verify_asan_link_order=0");
    rlim_t openFiles = 0;
    for (const auto& [name, value] : settings) {
        // This entry becomes a resource limit and never reaches the environment. The value must be
        // a decimal number, as std::stoul throws on other text; 0 has the same effect as leaving
        // it out.
        if (name == kOpenFilesLimit)
            openFiles = static_cast<rlim_t>(std::stoul(value));
        else
            environment.push_back(name + "=" + value);
    }
    // These pointers lead into the strings of `environment`, so that vector must not grow or
    // change from here until the execve. The same holds for `words` and `argv`.
    std::vector<char*> envp;
    for (std::string& text : environment)
        envp.push_back(text.data());
    envp.push_back(nullptr);
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    FaultRun run;
    // Standard output and error go to files of their own outside the target,
    // read back after the run.
    char errorsPath[] = "/tmp/quarnel-fault-errors-XXXXXX";
    char outputPath[] = "/tmp/quarnel-fault-output-XXXXXX";
    const int errorsFd = mkstemp(errorsPath);
    if (errorsFd < 0)
        return run;
    const int outputFd = mkstemp(outputPath);
    if (outputFd < 0) {
        close(errorsFd);
        unlink(errorsPath);
        return run;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        // A failure in the child before or at execve ends it with 127. The parent cannot tell this
        // from a program that exits with 127 itself: `started` is true in both cases.
        if (dup2(errorsFd, 2) < 0 || dup2(outputFd, 1) < 0 || chdir(workingFolder.c_str()) != 0)
            _exit(127);
        // Set last, just before execve, which keeps resource limits, so the program starts under
        // it while the test process keeps its own.
        const rlimit limit{openFiles, openFiles};
        if (openFiles != 0 && setrlimit(RLIMIT_NOFILE, &limit) != 0)
            _exit(127);
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    // The child has its own copies of both descriptors. The parent later reads the files by their
    // paths, so it needs neither.
    close(errorsFd);
    close(outputFd);
    if (pid < 0) {
        unlink(errorsPath);
        unlink(outputPath);
        return run;
    }
    run.started = true;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        // After the kill a blocking waitpid collects the child, so no zombie stays and `status` is
        // filled. A hung run therefore normally shows `killed` with SIGKILL as well as `hung`.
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
    if (auto output = testsupport::ReadFile(outputPath))
        run.output = *output;
    unlink(outputPath);
    // Only one of the two branches fills its fields: a run ended by a signal keeps exitCode at -1,
    // so `killed` has to be looked at before the exit code.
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
        // 204800 bytes that repeat every 23 letters, 'a' to 'w'. As 23 divides no power of two,
        // blocks at different offsets start differently: offset 4096 gives 4096 % 23 = 2, a 'c'. A
        // block written at the wrong place therefore changes the contents.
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

// Only the last part of the path counts: the 14 characters of the prefix and exactly six more, as
// in "Data/.quarnel-copy-a1B2c3". The six may be any characters.
bool IsTemporaryName(const std::string& relative) {
    const std::string name = fs::path(relative).filename().string();
    return name.size() == 20 && name.compare(0, 14, ".quarnel-copy-") == 0;
}

// Finds out by trying. The file never gets a name, so closing it leaves nothing in the folder. Any
// failed open, also of a missing folder, gives false.
bool UnnamedFilesWork(const std::string& folder) {
    const int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

HarnessFixture::HarnessFixture(const std::map<std::string, std::string>& installed)
    : ProgramPackage("Editor 5"), installed(installed) {
    for (const auto& [name, bytes] : HarnessPackage())
        treefixtures::Put(package / ("SRC/Tavorin/" + name), bytes, -2);
    ResetTarget();
    // Taken last, when the package is filled. A derived fixture that adds files outside the target
    // afterwards has to call KeepOutside, or CheckFiles reports its own additions as a change.
    outsideBefore = Outside();
}

void HarnessFixture::ResetTarget() {
    std::error_code ec;
    fs::remove_all(target, ec);
    for (const auto& [name, bytes] : installed)
        treefixtures::Put(Target(name), bytes, -10);
}

// Each file outside the target by its size and last-write time, read whole
// only when small: the program's copy in the package is not read every run.
std::map<std::string, std::string> HarnessFixture::Outside() const {
    std::map<std::string, std::string> files;
    const std::string inTarget = fs::path(target).filename().string() + "/";
    std::vector<std::pair<std::string, std::string>> roots = {{package.path(), "package/"},
                                                              {targets.path(), "targets/"}};
    for (const std::string& folder : outsideFolders)
        roots.emplace_back(folder, folder + "/");
    for (const auto& [root, label] : roots) {
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(root, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            const std::string relative = fs::relative(it->path(), root, ec).generic_string();
            // The slash on both sides makes this match whole names: with a target "Editor", the
            // entry "Editor" is skipped but a sibling "Editor2" is not. Skipping the entry alone
            // would still descend into it, hence the call below.
            if (label == "targets/" && (relative + "/").compare(0, inTarget.size(), inTarget) == 0) {
                it.disable_recursion_pending();
                continue;
            }
            // lstat describes a symbolic link itself, so a link put in place of a file shows up
            // through its mode.
            struct stat st {};
            if (lstat(it->path().c_str(), &st) != 0)
                continue;
            // Folders are recorded too, and their write time moves when an entry is added or
            // removed, so a file made and deleted again inside one can still be noticed. The root
            // folders are not listed themselves, so remaking the target does not count as a
            // change.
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

std::vector<std::string> HarnessFixture::NotNew() const {
    std::vector<std::string> names;
    const auto now = Snapshot(target);
    // Goes through the package's names only, so additional files in the target do not matter here;
    // CheckFiles finds those.
    for (const auto& [name, bytes] : HarnessPackage()) {
        const auto found = now.find(name);
        if (found == now.end() || found->second != bytes)
            names.push_back(name);
    }
    return names;
}

bool HarnessFixture::AllNew() const {
    return NotNew().empty();
}

std::vector<std::string> HarnessFixture::CheckTemporaries(int& left) const {
    std::vector<std::string> violations;
    int here = 0;
    for (const auto& [name, bytes] : Snapshot(target)) {
        if (!IsTemporaryName(name))
            continue;
        ++here;
        bool whole = false;
        // The contents may equal any package file, as the temporary name does not tell which
        // destination it was meant for. A half-written one matches none.
        for (const auto& [packageName, packageBytes] : HarnessPackage())
            whole = whole || bytes == packageBytes;
        if (!whole)
            violations.push_back("a temporary file that is no whole package file: " + name);
    }
    if (here > 1 && UnnamedFilesWork(target))
        violations.push_back(std::to_string(here) + " files under a temporary name");
    // Added, not assigned, so a caller can sum over many runs; it has to start the counter itself.
    left += here;
    return violations;
}

std::vector<std::string> HarnessFixture::CheckFiles(const FaultRun& run, bool allowTemporary) const {
    std::vector<std::string> violations;
    if (!run.started)
        violations.push_back("the installer did not start");
    if (run.hung)
        violations.push_back("hung");
    // SIGKILL is the expected end of a run that was to be killed, and also of a hung one, which is
    // reported above.
    if (run.killed && run.signal != SIGKILL)
        violations.push_back("crashed with signal " + std::to_string(run.signal));
    const std::string marker = "Protocol/ProtocolInstaller.txt";
    const auto now = Snapshot(target);
    for (const auto& [name, bytes] : now) {
        const auto package = HarnessPackage().find(name);
        const auto before = installed.find(name);
        if (package == HarnessPackage().end() && before == installed.end()) {
            if (!(allowTemporary && IsTemporaryName(name)))
                violations.push_back("stray file " + name);
            continue;
        }
        // A file must equal one version completely. New bytes at the front and old ones behind
        // match neither, and a file that only the package has can only be new.
        const bool isNew = package != HarnessPackage().end() && bytes == package->second;
        const bool isOld = before != installed.end() && bytes == before->second;
        if (!isNew && !isOld)
            violations.push_back("torn file " + name);
    }
    // The marker is left out because a run may rightly remove it. A package file that was not
    // there before is no loss either; AllNew covers that.
    for (const auto& [name, bytes] : installed) {
        if (name != marker && !now.count(name))
            violations.push_back("lost file " + name);
    }
    if (Outside() != outsideBefore)
        violations.push_back("something outside the target changed");
    return violations;
}

std::vector<std::string> HarnessFixture::Check(const FaultRun& run, bool allowTemporary, bool outcome) const {
    std::vector<std::string> violations;
    const std::string marker = "Protocol/ProtocolInstaller.txt";
    const auto now = Snapshot(target);
    const bool markerThere = now.count(marker) != 0;
    const bool allNew = AllNew();
    // A marker that cannot be made keeps the copy's exit code 0, but the run
    // must say so on standard error.
    const bool markerRefusalSaid = run.errors.find("the marker ") != std::string::npos &&
                                   run.errors.find(" could not be made") != std::string::npos;
    // A killed run has no exit code to hold it to. On exit 0 every package file must be new, and
    // the marker must exist unless standard error says it could not be made.
    if (outcome && !run.killed && run.exitCode == 0 && (!allNew || (!markerThere && !markerRefusalSaid)))
        violations.push_back(allNew ? "exit 0 without the marker, and nothing said"
                                    : "exit 0 with a package file missing or different");
    // An earlier run's marker that cannot be removed stops the run before it
    // copies: the marker then still stands over the untouched earlier install,
    // and the run says why.
    const bool stoppedAtOldMarker =
        now == installed && run.errors.find("the old marker ") != std::string::npos;
    if (outcome && !run.killed && run.exitCode != 0 && markerThere && !stoppedAtOldMarker && now != installed)
        violations.push_back("exit " + std::to_string(run.exitCode) + " with the marker there");
    // A copy that failed is put back: the target is entirely as it was, or
    // the run says loudly which files could not be.
    const bool restoreFailureSaid = run.errors.find("THE COPY COULD NOT BE RESTORED") != std::string::npos;
    if (outcome && !run.killed && run.exitCode == 3 && now != installed && !restoreFailureSaid) {
        // Names changed and added files first, then the ones gone with "(lost)". The marker is
        // listed like any other file, since the whole maps were compared.
        std::string differs;
        for (const auto& [name, bytes] : now)
            if (!installed.count(name) || installed.at(name) != bytes)
                differs += " " + name;
        for (const auto& [name, bytes] : installed)
            if (!now.count(name))
                differs += " " + name + " (lost)";
        violations.push_back("exit 3 with the target not as it was before:" + differs);
    }
    // Killed before the earlier run's marker went, the target is as it was.
    if (outcome && run.killed && markerThere && !allNew && now != installed)
        violations.push_back("killed with the marker there but not every file new");
    // These hold whatever the exit code says, so they run even when `outcome` is false.
    for (const std::string& v : CheckFiles(run, allowTemporary))
        violations.push_back(v);
    return violations;
}

} // namespace faults
