// A child program for the Windows-only tests: started with CreateProcessA,
// waited for with a time limit, and killed (TerminateProcess) on demand,
// as the test's end or a power cut would end it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace wintest {

// `arguments` are quoted for the child's C runtime (none may hold a quote).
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
        std::string commandLine = Quote(program);
        for (const auto& argument : arguments)
            commandLine += " " + Quote(argument);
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
    static std::string Quote(const std::string& argument) {
        if (!argument.empty() && argument.find_first_of(" \t") == std::string::npos)
            return argument;
        // A trailing backslash would escape the closing quote.
        std::string quoted = "\"" + argument;
        for (std::size_t i = argument.size(); i > 0 && argument[i - 1] == '\\'; --i)
            quoted += '\\';
        return quoted + "\"";
    }

    PROCESS_INFORMATION info{};
};

} // namespace wintest
