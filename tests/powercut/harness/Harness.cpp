/*
 * Records one installer run on a logging file system, then judges each state that Replay derives
 * from the log for a power cut or a kill. RunAndCheck calls Run, which prepares the backing folder
 * and the package, installs through a LoggedMount and unmounts before Replay reads the log.
 * Violations and KillViolations turn a bad state into texts, collected in the Outcome. RerunOn
 * then rebuilds the kept states on the plain disk and installs again over them. Both kinds of run
 * go through RunInstall and read the package that Run has just written, so the reruns must end
 * before the next Run replaces it.
 */
#include "Harness.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "Replay.h"
#include "engine/TreeFixtures.h"
#include "support/RunProgram.h"

namespace powercut {

namespace fs = std::filesystem;

// Bytes are a function of size and seed alone, so a file can be compared later without keeping a
// copy. A linear congruential generator on unsigned, where overflow wraps by definition, gives one
// lowercase letter a step. With seed 0 the state starts at 1 and becomes 1103527590; shifted right
// by 16 that is 16838, and 16838 % 26 is 16, so the text starts with q.
std::string Sized(std::size_t size, int seed) {
    std::string bytes(size, '\0');
    unsigned state = static_cast<unsigned>(seed) * 2654435761u + 1;
    for (char& c : bytes) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>('a' + (state >> 16) % 26);
    }
    return bytes;
}

Scenario TensOfFiles() {
    Scenario s;
    for (int i = 0; i < 40; ++i) {
        // Files 0 to 11 go to Protocol/ZORVA, 12 to 23 to Data/new, 24 to 31 to the top of the
        // target and 32 to 39 to Help.
        const std::string folder = i < 12 ? "Protocol/ZORVA/" : i < 24 ? "Data/new/" : i < 32 ? "" : "Help/";
        const std::string name = folder + "file" + std::to_string(i) + ".bin";
        // Package sizes run from 100 to 3883 bytes. Every third file, 14 of the 40, also has an
        // old version of 50 to 89 bytes. The old one is shorter than the new one for each i, so
        // the two can never be taken for each other.
        s.package[name] = Sized(100 + static_cast<std::size_t>(i) * 97, i);
        if (i % 3 == 0)
            s.installed[name] = Sized(50 + static_cast<std::size_t>(i), 1000 + i);
    }
    // No package file has this name: it stands for the user's own data, which Violations wants to
    // find unchanged in every state.
    s.installed["Projects/plant.prj"] = Sized(1000, 7);
    s.installed[kMarker] = "";
    return s;
}

namespace {

// The prefix has 14 characters and six more follow, 20 in all, as in .quarnel-copy-AbC123. Only
// the last path component counts, so such a file is recognised in any folder.
bool IsTemporaryName(const std::string& relative) {
    const std::string name = fs::path(relative).filename().string();
    return name.size() == 20 && name.compare(0, 14, ".quarnel-copy-") == 0;
}

// The logging file system mounted on `mount` over `backing`, for the life of
// the object. Where FUSE cannot be had the test fails: it never skips.
class LoggedMount {
public:
    // Returns with the file system mounted, or with a test failure recorded and Mounted() false.
    // The caller has to ask Mounted() before it writes to the mount, or the files would land in
    // the plain folder below it.
    LoggedMount(const std::string& backing, const std::string& mount, const std::string& log) : mount(mount) {
        struct stat fuse {};
        if (stat("/dev/fuse", &fuse) != 0) {
            ADD_FAILURE() << "/dev/fuse is missing: the power-cut harness needs FUSE (fuse3)";
            return;
        }
        // The device number of the bare folder. It changes once a file system is mounted there,
        // which is how the loop below sees that the server is ready; a started process alone does
        // not show that.
        struct stat before {};
        stat(mount.c_str(), &before);
        if (!server.Start(LOGGING_FS_PROGRAM, {backing, log, mount})) {
            ADD_FAILURE() << "logging_fs could not be started";
            return;
        }
        started = true;
        // 500 tries with 10 ms between them: the mount gets about five seconds.
        for (int i = 0; i < 500; ++i) {
            struct stat now {};
            if (stat(mount.c_str(), &now) == 0 && now.st_dev != before.st_dev) {
                mounted = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ADD_FAILURE() << "logging_fs did not mount " << mount;
    }
    ~LoggedMount() { Unmount(); }
    bool Mounted() const { return mounted; }
    // Unmounts and waits for the server, which has then written its whole log.
    void Unmount() {
        // Run unmounts by hand and the destructor calls this again; clearing started makes the
        // second call do nothing.
        if (!started)
            return;
        started = false;
        if (mounted) {
            EXPECT_EQ(testsupport::RunProgram("/usr/bin/fusermount3", {"-u", mount}), 0)
                << "unmount " << mount;
        }
        mounted = false;
        // Waits only after the unmount, since the server serves the mount until then.
        EXPECT_EQ(server.Wait(), 0) << "logging_fs";
    }

private:
    std::string mount;
    testsupport::ChildRun server;
    // True from the start of the server until Unmount takes charge of ending it, whether or not
    // the mount ever appeared.
    bool started = false;
    bool mounted = false;
};

// The installer's rollback journal at the top of a target: its own, neither
// old nor new files of the target.
bool InJournal(const std::string& relative) {
    // The 18 characters include the slash, so only what lies inside the folder matches, not a file
    // that merely begins with the same name.
    return relative.compare(0, 18, ".quarnel-rollback/") == 0;
}

void PutFiles(const std::string& root, const Files& files) {
    for (const auto& [name, bytes] : files)
        treefixtures::Put(root + "/" + name, bytes, -10);
}

// Reads a real folder into the same form as Scenario's files: paths relative to root, with forward
// slashes. A missing root gives an empty map, as the error code ends the loop before its first
// step.
Files ReadTree(const std::string& root) {
    Files files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec))
            continue;
        const std::string relative = fs::relative(it->path(), root).generic_string();
        if (InJournal(relative))
            continue;
        auto bytes = testsupport::ReadFile(it->path().string());
        // An unreadable file stays in the map with a text that no expected content equals, so it
        // shows up as a violation instead of as a missing file.
        files[relative] = bytes ? *bytes : "<unreadable>";
    }
    return files;
}

// The target's files in a cut state (the mount holds the target folder).
Files TargetOf(const powercut::CutState& state, const std::string& targetName) {
    Files files;
    // The slash keeps one target's files apart from those of another whose name merely begins
    // alike. For the target Editor 5, the path Editor 5/Help/file32.bin becomes Help/file32.bin.
    const std::string prefix = targetName + "/";
    for (const auto& [path, bytes] : state.files)
        if (path.compare(0, prefix.size(), prefix) == 0 && !InJournal(path.substr(prefix.size())))
            files[path.substr(prefix.size())] = bytes;
    return files;
}

// Looks only at the package's names; other files in the target do not matter here.
bool AllNew(const Files& target, const Scenario& s) {
    for (const auto& [name, bytes] : s.package) {
        const auto found = target.find(name);
        if (found == target.end() || found->second != bytes)
            return false;
    }
    return true;
}

// The invariants of a state a cut left in one target; each violation one
// text. Only /p makes a marker.
std::vector<std::string> Violations(const Files& target, const Scenario& s, bool afterSuccess) {
    // A marker in the target is also checked as a file by the loop below. A Silent scenario
    // therefore has to list kMarker among its files, with the content the run gives it, or the
    // marker counts as stray.
    const bool marker = s.mode == Mode::Silent;
    std::vector<std::string> found;
    for (const auto& [name, bytes] : target) {
        const auto fresh = s.package.find(name);
        const auto old = s.installed.find(name);
        if ((fresh != s.package.end() && bytes == fresh->second) ||
            (old != s.installed.end() && bytes == old->second))
            continue;
        // Any content passes under a temporary name here, since a power cut may leave such a file
        // incomplete. KillViolations and RerunOn add their own stricter checks.
        if (IsTemporaryName(name))
            continue;
        if (fresh != s.package.end() || old != s.installed.end())
            found.push_back(name + ": neither old nor new (" + std::to_string(bytes.size()) + " bytes)");
        else
            found.push_back(name + ": a stray file");
    }
    for (const auto& [name, bytes] : s.installed)
        if (!target.count(name) && !s.package.count(name) && name != kMarker)
            found.push_back(name + ": the user's file is lost");
    // A package file may be absent only where the target had no old version. In TensOfFiles,
    // file1.bin may be missing after a cut, but file3.bin must be there, old or new.
    for (const auto& [name, bytes] : s.package)
        if (!target.count(name) && s.installed.count(name))
            found.push_back(name + ": the old file is lost");
    // An earlier run's marker may stay only while nothing has changed.
    const bool unchanged = target == s.installed;
    // The comparison covers the whole target, so even one temporary file ends the unchanged state.
    // The old marker must therefore be durably gone before anything else in the target durably
    // changes, and the new one may appear only once all package files are new.
    if (target.count(kMarker) && !AllNew(target, s) && !unchanged)
        found.push_back("the marker beside files that are not new");
    if (afterSuccess) {
        if (!AllNew(target, s))
            found.push_back("after exit 0: not every file is new");
        if (marker && !target.count(kMarker))
            found.push_back("after exit 0: no marker");
    }
    return found;
}

// What a kill may leave beyond that: files under a temporary name that are
// whole or part of a package file (copies of ours not yet named, which the
// next run removes). On Windows a batch's waiting copies go with their
// handles when the process ends; the log does not show that, so they count
// here as left behind.
std::vector<std::string> KillViolations(const Files& target, const Scenario& s) {
    std::vector<std::string> found = Violations(target, s, false);
    for (const auto& [name, bytes] : target) {
        if (!IsTemporaryName(name))
            continue;
        bool part = false;
        // Compares the temporary file with the beginning of each package file. An empty one is a
        // part of any of them; one longer than the package file never matches it.
        for (const auto& [packageName, packageBytes] : s.package)
            part = part || packageBytes.compare(0, bytes.size(), bytes) == 0;
        if (!part)
            found.push_back(name + ": a temporary file that is no part of a package file");
    }
    return found;
}

// Z:\ is the whole Unix tree under Wine.
std::string WindowsPath(const std::string& path) {
    // The path must be absolute: /tmp/a becomes Z:\tmp\a.
    std::string windows = "Z:" + path;
    for (char& c : windows)
        if (c == '/')
            c = '\\';
    return windows;
}

bool SameNames(const CutState& a, const CutState& b) {
    // Equal sizes are established first, so j cannot run past its end while the loop follows i.
    if (a.folders != b.folders || a.files.size() != b.files.size())
        return false;
    for (auto i = a.files.begin(), j = b.files.begin(); i != a.files.end(); ++i, ++j)
        if (i->first != j->first)
            return false;
    return true;
}

std::vector<std::string> FoldersOf(const CutState& state) {
    return std::vector<std::string>(state.folders.begin(), state.folders.end());
}

} // namespace

// The programs are copied once into the package folder, where Run later replaces only SRC and
// Install.INI. An empty windowsProgram selects the native programs for all runs of this object.
Harness::Harness(const std::string& windowsProgram, const std::string& wineRun)
    : ProgramPackage("unused"), dialogProgram(package / "quarnel-dialog"), wineRun(wineRun) {
    fs::copy_file(DIALOG_RUN_PROGRAM, dialogProgram);
    if (!windowsProgram.empty()) {
        this->windowsProgram = package / "Quarnel.exe";
        fs::copy_file(windowsProgram, this->windowsProgram);
    }
}

Outcome Harness::Run(const Scenario& s, bool honourSyncfs) {
    Outcome outcome;
    const std::string backing = work / "backing";
    const std::string mount = work / "mount";
    const std::string log = work / "record";
    fs::remove_all(backing);
    fs::create_directories(backing);
    fs::create_directories(mount);
    fs::remove_all(package / "SRC");
    PutFiles(package / "SRC/Tavorin", s.package);
    // A Silent run is told its target by the /p argument, so its settings carry no search keys.
    // The other modes search for Editor, which is part of the names that RunInstall registers,
    // such as Editor 5.
    treefixtures::Put(package / "Install.INI",
                      s.mode == Mode::Silent
                          ? "[Install]\nVersion=1.00\n"
                          : "[Install]\nVersion=1.00\nAppCount=1\nSearchMethod=DisplayName\n"
                            "Maker_en=M1\nProtocol_en=Serial\n[Install@0]\nSearchString_en=Editor\n"
                            "SRCCount=1\n[Install@0SRC0]\nSRC=SRC/Tavorin\n");
    // The old files go into the backing folder before the server starts, so writing them is no
    // operation of the recorded run.
    for (const std::string& name : s.targets)
        PutFiles(backing + "/" + name, s.installed);
    {
        LoggedMount logged(backing, mount, log);
        if (!logged.Mounted())
            return outcome;
        outcome.exitCode = RunInstall(mount, s, honourSyncfs);
        logged.Unmount();
    }
    EXPECT_EQ(outcome.exitCode, 0) << "the recorded run";
    std::vector<CutState> reboots;
    std::vector<CutState> kills;
    const ReplaySummary summary = Replay(
        log,
        [&](const CutState& state, int cutAfter, bool last) {
            // Only the last state of a run that ended with 0 must show the finished install; the
            // earlier ones may mix old and new files. Each state is copied, because the reruns
            // start after Replay has returned.
            for (const std::string& name : s.targets)
                for (const std::string& v :
                     Violations(TargetOf(state, name), s, last && outcome.exitCode == 0))
                    outcome.violations.push_back("cut after operation " + std::to_string(cutAfter) + ", " +
                                                 name + ": " + v);
            reboots.push_back(state);
        },
        [&](const CutState& state, int killAfter) {
            // Every kill state is checked, but a state is kept for a rerun only if its names
            // differ from those of the last one kept. Names that go from A to B and back to A give
            // three reruns.
            for (const std::string& name : s.targets)
                for (const std::string& v : KillViolations(TargetOf(state, name), s))
                    outcome.violations.push_back("killed after operation " + std::to_string(killAfter) +
                                                 ", " + name + ": " + v);
            // One run after each new set of names: states that differ only
            // in the bytes written so far give the next run the same work.
            if (s.rerunAfterKills && (kills.empty() || !SameNames(kills.back(), state)))
                kills.push_back(state);
        });
    EXPECT_TRUE(summary.ok) << summary.failure;
    outcome.operations = summary.operations;
    outcome.states = summary.states;
    // The reboot: the next run on each state a cut can leave finishes the
    // install (on the plain disk: a remount is just a folder); and the run
    // after each kill, where asked.
    for (std::size_t i = 0; i < reboots.size(); ++i)
        RerunOn("the run after cut state " + std::to_string(i), reboots[i].files, FoldersOf(reboots[i]), s,
                outcome);
    for (std::size_t i = 0; i < kills.size(); ++i)
        RerunOn("the run after kill state " + std::to_string(i), kills[i].files, FoldersOf(kills[i]), s,
                outcome);
    return outcome;
}

void Harness::RerunOn(const std::string& what, const Files& files, const std::vector<std::string>& folders,
                      const Scenario& s, Outcome& outcome) {
    const std::string again = work / "again";
    fs::remove_all(again);
    // Folders are made on their own, since an empty one has no file through which PutFiles could
    // bring it back.
    for (const std::string& folder : folders)
        fs::create_directories(again + "/" + folder);
    PutFiles(again, files);
    // This run is not recorded, so nothing is replayed from it and one way of treating syncfs is
    // enough.
    const int code = RunInstall(again, s, true);
    std::vector<std::string> left;
    for (const std::string& name : s.targets) {
        // The rerun must reach the full result whatever state it began with, so the rules for a
        // successful run apply even if its exit code is not 0; that code is reported as well.
        const Files after = ReadTree(again + "/" + name);
        for (const std::string& v : Violations(after, s, true))
            left.push_back(name + ": " + v);
        // Violations lets temporary names pass, so a finished run that left one behind is caught
        // here.
        for (const auto& [file, bytes] : after)
            if (IsTemporaryName(file))
                left.push_back(name + ": " + file + ": left under a temporary name");
    }
    if (code != 0)
        left.push_back("exit " + std::to_string(code));
    for (const std::string& v : left)
        outcome.violations.push_back(what + ": " + v);
    fs::remove_all(again);
}

int Harness::RunInstall(const std::string& root, const Scenario& s, bool honourSyncfs) {
    // The copies that the dialog and --unattended find.
    const std::string key = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
    // Written anew for each run, because InstallLocation depends on root: the mount for the
    // recorded run, the folder again for a rerun.
    std::string uninstall = "REGEDIT4\n\n" + key + "]\n";
    for (const std::string& name : s.targets)
        uninstall += "\n" + key + "\\" + name + "]\n\"DisplayName\"=\"" + name +
                     "\"\n\"InstallLocation\"=\"" + root + "/" + name + "\"\n\"DisplayVersion\"=\"1.00\"\n";
    treefixtures::Put(work / "uninstall.reg", uninstall, 0);
    fs::create_directories(work / "documents");
    fs::create_directories(work / "appdata");
    // The ScopedEnv objects are named locals so that they outlive the RunProgram call in the
    // return statement; as temporaries they would be gone before the program starts.
    testsupport::ScopedEnv registry("QUARNEL_REGISTRY", std::string(work / "uninstall.reg"));
    testsupport::ScopedEnv documents("QUARNEL_COMMON_DOCUMENTS", std::string(work / "documents"));
    testsupport::ScopedEnv appdata("QUARNEL_COMMON_APPDATA", std::string(work / "appdata"));
    // The Windows program is run with /p on the first target whatever the scenario's mode;
    // openFiles and honourSyncfs have no effect on it.
    if (!windowsProgram.empty())
        return testsupport::RunProgram(
            wineRun, {windowsProgram, "/p" + WindowsPath(root + "/" + s.targets.front())}, targets.path());
    testsupport::ScopedEnv preload(
        "LD_PRELOAD", honourSyncfs ? std::optional<std::string>(SYNCFS_SHIM_LIBRARY) : std::nullopt);
    // A sanitized program refuses a library preloaded before its runtime unless told it may.
    const char* asan = std::getenv("ASAN_OPTIONS");
    // The option is appended, so the caller's own options stay: detect_leaks=0 becomes
    // detect_leaks=0:verify_asan_link_order=0.
    testsupport::ScopedEnv asanOptions("ASAN_OPTIONS",
                                       std::string(asan ? asan : "") + ":verify_asan_link_order=0");
    // Stays empty for the dialog. Neither the dialog nor --unattended is given a path: their
    // targets come from the registry file above.
    std::vector<std::string> arguments;
    if (s.mode == Mode::Silent)
        arguments.push_back("/p" + root + "/" + s.targets.front());
    else if (s.mode == Mode::Unattended)
        arguments = {"--unattended", "--overwrite-newer"};
    const std::string& run = s.mode == Mode::Dialog ? dialogProgram : program;
    // Zero means that the program keeps the limit it inherits.
    if (s.openFiles == 0)
        return testsupport::RunProgram(run, arguments, targets.path());
    const std::string limit = std::to_string(s.openFiles);
    // The program moves into the argument list, before its own arguments: prlimit --nofile=64:64
    // program /p... Soft and hard limit are equal, so there is no room between them for the
    // program to raise its soft limit.
    arguments.insert(arguments.begin(), {"--nofile=" + limit + ":" + limit, run});
    return testsupport::RunProgram("/usr/bin/prlimit", arguments, targets.path());
}

void Harness::RunAndCheck(const std::string& what, const Scenario& s) {
    // The syncfs shim is preloaded only into native programs, so a Windows run has just the one
    // way.
    const std::vector<bool> ways =
        windowsProgram.empty() ? std::vector<bool>{true, false} : std::vector<bool>{false};
    for (const bool honoured : ways) {
        const auto begin = std::chrono::steady_clock::now();
        const Outcome o = Run(s, honoured);
        // The time covers the replay and all the reruns, not just the recorded run.
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        const std::string how = what + ", syncfs " + (honoured ? "honoured" : "ignored");
        std::printf("%s: %d cut and kill points, %d durable states, %.1f s\n", how.c_str(), o.operations,
                    o.states, seconds);
        EXPECT_EQ(o.exitCode, 0) << how;
        // A log without operations would yield nothing to judge and so no violations; this keeps
        // such a run from passing.
        EXPECT_GT(o.operations, 0) << how;
        std::string shown;
        // Only the first 20 texts are printed, as one mistake can break many states; the message
        // still gives the full count.
        for (std::size_t i = 0; i < o.violations.size() && i < 20; ++i)
            shown += "\n  " + o.violations[i];
        EXPECT_TRUE(o.violations.empty()) << how << ": " << o.violations.size() << " violations" << shown;
    }
}

} // namespace powercut
