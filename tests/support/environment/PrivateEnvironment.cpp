// Linked into every POSIX test program: before any test runs, the process
// gets folders of its own, so that no test meets what else runs on the
// machine as the same user (a Quarnel dialog holding the per-user instance
// lock, another test program's temporary files):
//   XDG_RUNTIME_DIR  <private>/run  where the instance lock lives
//   TMPDIR           <private>/tmp  every temporary folder of the tests
// <private> is a fresh folder under the TMPDIR the program was started with
// (else /tmp) that other users may pass through but not list (0711). The
// runtime folder is this user's alone (0700), as the installer demands of
// one; the temporary folder is shared and sticky (01777) as /tmp is, so that
// tests can plant files as another user (setpriv) below it. Child processes
// inherit both. The folder is removed when the program ends.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void Stop(const std::string& what) {
    std::fprintf(stderr, "test environment: %s: %s\n", what.c_str(), std::strerror(errno));
    std::_Exit(2);
}

class PrivateEnvironment {
public:
    PrivateEnvironment() : owner(getpid()) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/quarnel-test-env-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (!mkdtemp(name.data()))
            Stop("cannot make a private folder " + pattern);
        root = name.data();
        if (chmod(root.c_str(), 0711) != 0)
            Stop("cannot open " + root + " to other users' look-ups");
        Set("XDG_RUNTIME_DIR", root + "/run", 0700);
        Set("TMPDIR", root + "/tmp", 01777);
    }
    ~PrivateEnvironment() {
        // A forked child that ends through exit() must not take the folder
        // from its parent.
        if (getpid() != owner)
            return;
        std::error_code ec;
        // Read-only files and folders made by a test must not stop the clean-up.
        for (auto& entry : std::filesystem::recursive_directory_iterator(root, ec))
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(root, ec);
    }
    PrivateEnvironment(const PrivateEnvironment&) = delete;
    PrivateEnvironment& operator=(const PrivateEnvironment&) = delete;

private:
    void Set(const char* variable, const std::string& folder, mode_t mode) {
        // chmod, not mkdir's mode: the umask must not take bits away.
        if (mkdir(folder.c_str(), 0700) != 0 || chmod(folder.c_str(), mode) != 0)
            Stop("cannot make " + folder);
        if (setenv(variable, folder.c_str(), 1) != 0)
            Stop(std::string("cannot set ") + variable);
    }

    pid_t owner;
    std::string root;
};

const PrivateEnvironment environment;

} // namespace
