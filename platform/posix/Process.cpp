/*
 * Starts programs without a shell, watches them and collects their exit codes, and supplies a
 * millisecond clock and a sleep. ChildProcess::Start spawns a silent child in a session of its
 * own, and Poll asks for its end without blocking and keeps the exit code once it has come. A
 * child can be reaped only once, so a ChildProcess dropped before it saw the end passes the pid to
 * a background thread.
 */
#include "platform/Process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "ProcessSpawn.h"

extern char** environ;

namespace platform {

namespace {

// Closes every descriptor above the standard streams in the child.
void CloseInheritedDescriptors(posix_spawn_file_actions_t& actions) {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#else
    if (DIR* folder = opendir("/proc/self/fd")) {
        int own = dirfd(folder);
        while (dirent* entry = readdir(folder)) {
            char* end = nullptr;
            long fd = std::strtol(entry->d_name, &end, 10);
            // Names such as "." and ".." are not whole numbers and are skipped. The listing's own
            // descriptor is left out because closedir closes it before the child is spawned.
            if (end != entry->d_name && *end == '\0' && fd > 2 && fd != own)
                posix_spawn_file_actions_addclose(&actions, static_cast<int>(fd));
        }
        closedir(folder);
    }
#endif
}

// A normal exit gives its own code and a signal gives 128 plus its number, so SIGKILL (9) reads as
// 137, the same as a program that exits with 137.
int StatusToCode(int status) {
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return 128;
}

} // namespace

pid_t SpawnProgram(const std::vector<std::string>& argv, bool searchPath, bool quiet) {
    if (argv.empty())
        return -1;
    return SpawnProgram(argv[0], argv, searchPath, quiet);
}

pid_t SpawnProgram(const std::string& program, const std::vector<std::string>& argv, bool searchPath,
                   bool quiet, bool ownSession) {
    if (program.empty() || argv.empty())
        return -1;
    // The array points into the strings of `argv`, so they must stay unchanged until the spawn
    // call returns.
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return -1;
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return -1;
    }
    CloseInheritedDescriptors(actions);
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    // Blocked and ignored signals carry over into a started program, so without these attributes
    // the child would inherit this process's mask and an ignored SIGPIPE.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (ownSession)
        flags |= POSIX_SPAWN_SETSID;
    posix_spawnattr_setflags(&attributes, flags);

    pid_t pid = -1;
    int result = searchPath ? posix_spawnp(&pid, program.c_str(), &actions, &attributes, args.data(), environ)
                            : posix_spawn(&pid, program.c_str(), &actions, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return result == 0 ? pid : -1;
}

void ReapWhenDone(pid_t pid) {
    // waitpid gives 0 and negative numbers other meanings (-1 is any child), so such a pid could
    // reap a child that other code still waits for.
    if (pid <= 0)
        return;
    auto reap = [pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) == -1 && errno == EINTR) {
        }
    };
    try {
        std::thread(reap).detach();
    } catch (...) {
        // No thread to be had: the child stays a zombie until this process
        // ends, which is all that is lost.
    }
}

bool PollChild(pid_t pid, int& status, bool& failed) {
    failed = false;
    int raw = 0;
    pid_t r;
    do {
        r = waitpid(pid, &raw, WNOHANG);
    } while (r == -1 && errno == EINTR);
    if (r == 0)
        return false;
    // After the 0 of a running child, anything but the pid is an error, such as ECHILD for a child
    // that was already reaped.
    if (r != pid) {
        failed = true;
        return false;
    }
    status = StatusToCode(raw);
    return true;
}

struct ChildProcess::Impl {
    pid_t pid = -1;
    bool ended = false;
    std::uint32_t exitCode = 0;

    // Once the end has been seen the system may give the pid to another process, so it is not
    // waited for again.
    ~Impl() {
        if (pid > 0 && !ended)
            ReapWhenDone(pid);
    }
};

ChildProcess::ChildProcess() = default;
ChildProcess::~ChildProcess() = default;

bool IsAbsolutePath(const std::string& path) {
    return !path.empty() && path[0] == '/';
}

bool ChildProcess::Start(const std::string& application, const std::string& commandLine) {
    // Dropping the old Impl hands an earlier child that has not been seen to end to ReapWhenDone,
    // even if this start then fails.
    impl.reset();
    if (!IsAbsolutePath(application))
        return false;
    // Detached from us: the standard streams on /dev/null and a session of
    // its own, so the tool neither writes over the terminal dialog nor reads
    // its keys (not even through /dev/tty), and nothing it leaves running
    // holds the pipes of whoever started us.
    pid_t pid = SpawnProgram(application, SplitCommandLine(commandLine), false, true, true);
    if (pid <= 0)
        return false;
    impl = std::make_unique<Impl>();
    impl->pid = pid;
    return true;
}

ChildState ChildProcess::Poll(std::uint32_t& code) {
    if (!impl)
        return ChildState::Unreadable;
    // `code` is set only together with Ended. Later calls answer from the stored exit code, since
    // waitpid would fail for a child already reaped.
    if (!impl->ended) {
        int status = 0;
        bool failed = false;
        if (!PollChild(impl->pid, status, failed))
            return failed ? ChildState::Unreadable : ChildState::Running;
        impl->ended = true;
        impl->exitCode = static_cast<std::uint32_t>(status);
    }
    code = impl->exitCode;
    return ChildState::Ended;
}

// The clock is monotonic, so setting the system time does not move it. The cast keeps the low 32
// bits, so the count wraps after about 49.7 days: 4294967297 ms reads as 1. Unsigned subtraction
// still gives the right span between two readings less than one wrap apart.
std::uint32_t TickCount() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::uint64_t ms =
        static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms);
}

void SleepMilliseconds(std::uint32_t milliseconds) {
    struct timespec left;
    left.tv_sec = milliseconds / 1000;
    left.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
    // nanosleep stores the unslept rest in `left`, so after a signal only that rest is slept. 1500
    // ms starts as 1 s and 500000000 ns.
    while (nanosleep(&left, &left) == -1 && errno == EINTR) {
    }
}

} // namespace platform
