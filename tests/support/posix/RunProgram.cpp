/*
 * Runs one child through fork, execv and waitpid, with its pid as the only state. Start sets the
 * pid and Wait clears it, so one object can run several children in turn, but not two at once.
 */
#include "support/RunProgram.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace testsupport {

struct ChildRun::Impl {
    pid_t pid = -1;
};

ChildRun::ChildRun() : impl(std::make_unique<Impl>()) {}

ChildRun::~ChildRun() {
    if (impl->pid > 0)
        Wait();
}

bool ChildRun::Start(const std::string& program, const std::vector<std::string>& arguments,
                     const std::string& workingFolder) {
    if (impl->pid > 0)
        return false;
    // Everything the child needs is prepared before fork: between fork and
    // exec only async-signal-safe calls are made.
    std::vector<std::string> texts;
    // All texts are in place before argv takes pointers into them, as a growing vector would move
    // the strings.
    texts.push_back(program);
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        // A failed chdir or execv reaches the caller as exit code 127 from Wait; Start has already
        // returned true by then.
        if (!workingFolder.empty() && chdir(workingFolder.c_str()) != 0)
            _exit(127);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    impl->pid = pid;
    return true;
}

int ChildRun::Wait() {
    if (impl->pid <= 0)
        return kNoExitCode;
    int status = 0;
    pid_t done;
    do {
        done = waitpid(impl->pid, &status, 0);
    } while (done < 0 && errno == EINTR);
    // The pid is dropped even when waitpid failed, so the destructor does not wait again.
    impl->pid = -1;
    if (done < 0 || !WIFEXITED(status))
        return kNoExitCode;
    return WEXITSTATUS(status);
}

} // namespace testsupport
