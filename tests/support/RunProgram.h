// Running a real program as a child process and getting its exit code.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace testsupport {

// The exit code Wait() gives when the program could not be started or did
// not end normally (killed by a signal).
constexpr int kNoExitCode = -1000;

// One child process. Each of `arguments` reaches the child as one argument,
// blanks, quotes and empty texts included; no shell is involved. The child
// inherits this process's environment. The destructor waits for a child that
// was started and not yet waited for.
class ChildRun {
public:
    ChildRun();
    ~ChildRun();
    ChildRun(const ChildRun&) = delete;
    ChildRun& operator=(const ChildRun&) = delete;

    // `workingFolder` empty: the child starts in this process's folder.
    bool Start(const std::string& program, const std::vector<std::string>& arguments,
               const std::string& workingFolder = std::string());
    // Waits for the end; the exit code (on Windows the full 32-bit code, so -1
    // stays -1), or kNoExitCode.
    int Wait();

    struct Impl;

private:
    std::unique_ptr<Impl> impl;
};

// Start and Wait in one.
inline int RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& workingFolder = std::string()) {
    ChildRun run;
    if (!run.Start(program, arguments, workingFolder))
        return kNoExitCode;
    return run.Wait();
}

} // namespace testsupport
