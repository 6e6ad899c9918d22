/*
 * Runs one child through CreateProcessA, with its process handle as the only state. Start stores
 * the handle; Wait closes and clears it, after which the object can start another child.
 */
#include "support/RunProgram.h"

#include <windows.h>

#include "platform/Process.h"

namespace testsupport {

struct ChildRun::Impl {
    HANDLE process = nullptr;
};

ChildRun::ChildRun() : impl(std::make_unique<Impl>()) {}

ChildRun::~ChildRun() {
    if (impl->process)
        Wait();
}

bool ChildRun::Start(const std::string& program, const std::vector<std::string>& arguments,
                     const std::string& workingFolder) {
    if (impl->process)
        return false;
    // Windows hands a child one command line, not a list, so the arguments are joined here.
    std::string commandLine = platform::JoinCommandLine(program, arguments);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        workingFolder.empty() ? nullptr : workingFolder.c_str(), &si, &pi))
        return false;
    // The thread handle is not needed, and closing it does not affect the child.
    CloseHandle(pi.hThread);
    impl->process = pi.hProcess;
    return true;
}

int ChildRun::Wait() {
    if (!impl->process)
        return kNoExitCode;
    DWORD code = 0;
    // The code is read only after the wait, because a process that still runs reports
    // STILL_ACTIVE.
    const bool ended = WaitForSingleObject(impl->process, INFINITE) == WAIT_OBJECT_0 &&
                       GetExitCodeProcess(impl->process, &code);
    CloseHandle(impl->process);
    impl->process = nullptr;
    return ended ? static_cast<int>(code) : kNoExitCode;
}

} // namespace testsupport
