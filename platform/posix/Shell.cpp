#include "platform/Shell.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "ProcessSpawn.h"
#include "platform/Process.h"
#include "platform/ProductNames.h"

extern char** environ;

namespace platform {

namespace {

// Who the browser runs as. Run as root, it is the user who started the
// installer through sudo or pkexec, never root itself.
struct BrowserUser {
    bool other = false; // false: this process's own user, as it is
    uid_t uid = 0;
    gid_t gid = 0;
    std::vector<gid_t> groups;
    std::vector<std::string> environment; // NAME=value, clean
};

// A user or group id from the environment: decimal digits only.
bool ReadId(const char* name, unsigned long& id) {
    const char* text = std::getenv(name);
    if (!text || !*text)
        return false;
    for (const char* c = text; *c; ++c)
        if (*c < '0' || *c > '9')
            return false;
    errno = 0;
    id = std::strtoul(text, nullptr, 10);
    return errno == 0 && id <= 0xFFFFFFFEul;
}

// The environment the browser gets as another user: who it is, where its
// session is, and the language; nothing else of root's.
std::vector<std::string> CleanEnvironment(const passwd& entry) {
    std::vector<std::string> environment = {
        std::string("HOME=") + entry.pw_dir, std::string("USER=") + entry.pw_name,
        std::string("LOGNAME=") + entry.pw_name, std::string("SHELL=") + entry.pw_shell};
    for (const char* name :
         {"PATH", "DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "BROWSER", "LANG", "LANGUAGE", "LC_ALL",
          "LC_MESSAGES", "LC_CTYPE", "XDG_CURRENT_DESKTOP", "XDG_SESSION_TYPE"})
        if (const char* value = std::getenv(name))
            environment.push_back(std::string(name) + "=" + value);
    // The user's own session folder and bus, when they are there.
    const std::string runtime = "/run/user/" + std::to_string(entry.pw_uid);
    struct stat info;
    if (lstat(runtime.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == entry.pw_uid) {
        environment.push_back("XDG_RUNTIME_DIR=" + runtime);
        if (lstat((runtime + "/bus").c_str(), &info) == 0 && S_ISSOCK(info.st_mode))
            environment.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" + runtime + "/bus");
    }
    return environment;
}

// False when running as root and the invoking user is not known (or is
// root): then no browser may be started.
bool FindBrowserUser(BrowserUser& user) {
    if (geteuid() != 0)
        return true;
    unsigned long uid = 0, gid = 0;
    const bool sudo = ReadId("SUDO_UID", uid);
    if (!sudo && !ReadId("PKEXEC_UID", uid))
        return false;
    if (uid == 0)
        return false;
    const passwd* entry = getpwuid(static_cast<uid_t>(uid));
    if (!entry)
        return false;
    user.other = true;
    user.uid = entry->pw_uid;
    user.gid = (sudo && ReadId("SUDO_GID", gid) && gid != 0) ? static_cast<gid_t>(gid) : entry->pw_gid;
    if (user.gid == 0)
        return false;
    int count = 16;
    user.groups.resize(static_cast<std::size_t>(count));
    if (getgrouplist(entry->pw_name, user.gid, user.groups.data(), &count) < 0) {
        user.groups.resize(static_cast<std::size_t>(count));
        if (getgrouplist(entry->pw_name, user.gid, user.groups.data(), &count) < 0)
            return false;
    }
    user.groups.resize(static_cast<std::size_t>(count));
    for (gid_t group : user.groups)
        if (group == 0)
            return false; // a member of root's group is no ordinary user
    user.environment = CleanEnvironment(*entry);
    return true;
}

// `name` looked up in PATH as posix_spawnp would; as it is when it holds a
// slash; empty when it is not there.
std::string FindProgram(const std::string& name) {
    if (name.find('/') != std::string::npos)
        return name;
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t begin = 0;
    for (;;) {
        const std::size_t end = folders.find(':', begin);
        std::string folder =
            folders.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
        if (folder.empty())
            folder = ".";
        const std::string candidate = folder + "/" + name;
        struct stat info;
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (end == std::string::npos)
            return std::string();
        begin = end + 1;
    }
}

// Starts `argv` (argv[0] looked up in PATH) as `user`: its groups, group and
// user id, its environment, its home folder; the standard streams on
// /dev/null and no other descriptor. The child's pid, or -1.
pid_t SpawnAsUser(const std::vector<std::string>& argv, const BrowserUser& user) {
    if (argv.empty())
        return -1;
    const std::string program = FindProgram(argv[0]);
    if (program.empty())
        return -1;
    // Everything the child needs is made here: after fork it may only make
    // calls that are safe in a copy of a process with threads.
    std::vector<char*> args, env;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : user.environment)
        env.push_back(const_cast<char*>(e.c_str()));
    env.push_back(nullptr);
    std::string home = "/";
    for (const std::string& e : user.environment)
        if (e.rfind("HOME=", 0) == 0)
            home = e.substr(5);
    const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null < 0)
        return -1;
    const long maxFd = sysconf(_SC_OPEN_MAX);
    const pid_t pid = fork();
    if (pid == 0) {
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        signal(SIGPIPE, SIG_DFL);
        if (dup2(null, 0) < 0 || dup2(null, 1) < 0 || dup2(null, 2) < 0)
            _exit(127);
#ifdef SYS_close_range
        if (syscall(SYS_close_range, 3u, ~0u, 0u) != 0)
#endif
            for (long fd = 3; fd < (maxFd > 0 ? maxFd : 1024); ++fd)
                close(static_cast<int>(fd));
        // Groups first, then the group, then the user: after setuid no
        // other change is allowed. A child that could become root again
        // does not go on.
        if (setgroups(user.groups.size(), user.groups.data()) != 0 || setgid(user.gid) != 0 ||
            setuid(user.uid) != 0 || setuid(0) == 0 || getuid() != user.uid || geteuid() != user.uid)
            _exit(127);
        if (chdir(home.c_str()) != 0 && chdir("/") != 0)
            _exit(127);
        execve(program.c_str(), args.data(), env.data());
        _exit(127);
    }
    close(null);
    return pid;
}

pid_t Spawn(const std::vector<std::string>& argv, const BrowserUser& user) {
    // Quiet: a browser's messages would land on the terminal dialog.
    return user.other ? SpawnAsUser(argv, user) : SpawnProgram(argv, true, true);
}

// Results in the manner of ShellExecuteA and WinExec: above 32 is success.
constexpr int kOpened = 42;
constexpr int kNoAssociation = 31; // SE_ERR_NOASSOC: nothing to open it with
constexpr int kFileNotFound = 2;   // the browser command could not be started

// xdg-open hands the address over and ends; one that is still busy after
// this long is taken to have opened it.
constexpr std::uint32_t kOpenerWaitMs = 5000;

// xdg-open's verdict: true when it opened the address (exit code 0, or still
// running after the wait), false when it is missing or failed.
bool OpenWithXdgOpen(const std::string& address, const BrowserUser& user) {
    pid_t pid = Spawn({"xdg-open", address}, user);
    if (pid <= 0)
        return false;
    const std::uint32_t start = TickCount();
    for (;;) {
        int status = 0;
        bool failed = false;
        if (PollChild(pid, status, failed))
            return status == 0;
        if (failed)
            return false;
        if (TickCount() - start > kOpenerWaitMs) {
            ReapWhenDone(pid);
            return true;
        }
        SleepMilliseconds(10);
    }
}

// $BROWSER, split into arguments by the Windows command-line rules before the
// address goes in: every "%s" in an argument becomes the address, or the
// address is appended as a last argument when no argument holds "%s". The
// address is always within one argument, whatever it contains.
int OpenWithBrowserVariable(const std::string& address, const BrowserUser& user) {
    const char* browser = std::getenv("BROWSER");
    if (!browser || !*browser)
        return kNoAssociation;
    std::vector<std::string> argv = SplitCommandLine(browser);
    if (argv.empty())
        return kNoAssociation;
    bool placed = false;
    for (std::string& argument : argv) {
        std::size_t pos = 0;
        while ((pos = argument.find("%s", pos)) != std::string::npos) {
            argument.replace(pos, 2, address);
            pos += address.size();
            placed = true;
        }
    }
    if (!placed)
        argv.push_back(address);
    pid_t pid = Spawn(argv, user);
    if (pid <= 0)
        return kFileNotFound;
    ReapWhenDone(pid);
    return kOpened;
}

} // namespace

std::string SpecialFolderPath(SpecialFolder folder) {
    const bool documents = folder == SpecialFolder::CommonDocuments;
    const ProductNames& names = ProductNamesInUse();
    const char* set = VariableValue(documents ? names.commonDocumentsVariable : names.commonAppDataVariable);
    std::string path = set ? std::string(set)
                       : names.commonFoldersRoot.empty()
                           ? std::string()
                           : names.commonFoldersRoot + (documents ? "/documents" : "/appdata");
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

int OpenAddress(const std::string& address, int show) {
    (void)show; // a terminal has no window state to pass on
    if (!IsWebAddress(address))
        return kAddressNotOpened;
    BrowserUser user;
    if (!FindBrowserUser(user))
        return kAddressNotOpened;
    if (OpenWithXdgOpen(address, user))
        return kOpened;
    return OpenWithBrowserVariable(address, user);
}

int StartBrowserCommand(const std::string& command, int show) {
    (void)show; // a terminal has no window state to pass on
    std::string program, commandLine;
    if (!SplitBrowserCommand(command, program, commandLine))
        return 11; // ERROR_BAD_FORMAT: no program that may be started
    const pid_t pid = SpawnProgram(program, SplitCommandLine(commandLine), false, true);
    if (pid <= 0)
        return kFileNotFound;
    ReapWhenDone(pid);
    return kOpened;
}

} // namespace platform
