// A child program for the Windows-only tests: started with CreateProcessA,
// waited for with a time limit, and killed (TerminateProcess) on demand,
// as the test's end or a power cut would end it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "platform/Process.h"

namespace wintest {

// `arguments` are quoted for the child's C runtime (platform::JoinCommandLine).
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess() {
        if (info.hProcess) {
            // A child still running at the end of a test is not left behind.
            TerminateProcess(info.hProcess, 1);
            WaitForSingleObject(info.hProcess, 10000);
            CloseHandle(info.hProcess);
            CloseHandle(info.hThread);
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Start(const std::string& program, const std::vector<std::string>& arguments,
               const std::string& workingFolder = std::string()) {
        std::string commandLine = platform::JoinCommandLine(program, arguments);
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        return CreateProcessA(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                              workingFolder.empty() ? nullptr : workingFolder.c_str(), &startup,
                              &info) != FALSE;
    }

    // True while the child runs (and was started).
    bool Running() const { return info.hProcess && WaitForSingleObject(info.hProcess, 0) == WAIT_TIMEOUT; }

    void Kill() { TerminateProcess(info.hProcess, kKilledExitCode); }

    // The exit code once the child has ended within `milliseconds`; kTimedOut
    // (and the child killed) otherwise.
    long Wait(DWORD milliseconds = 120000) {
        if (WaitForSingleObject(info.hProcess, milliseconds) != WAIT_OBJECT_0) {
            Kill();
            WaitForSingleObject(info.hProcess, 10000);
            return kTimedOut;
        }
        DWORD code = 0;
        GetExitCodeProcess(info.hProcess, &code);
        return static_cast<long>(code);
    }

    static constexpr UINT kKilledExitCode = 0x6B1D;
    static constexpr long kTimedOut = -2000;

private:
    PROCESS_INFORMATION info{};
};

} // namespace wintest
