#include "platform/Process.h"

#include <windows.h>

namespace platform {

struct ChildProcess::Impl {
    HANDLE process = nullptr;
    ~Impl() {
        if (process)
            CloseHandle(process);
    }
};

ChildProcess::ChildProcess() = default;
ChildProcess::~ChildProcess() = default;

bool ChildProcess::Start(const std::string& commandLine) {
    impl.reset();
    // CreateProcessA may write into the command line; it gets a copy.
    std::string line = commandLine;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION info = {};
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        return false;
    CloseHandle(info.hThread);
    impl = std::make_unique<Impl>();
    impl->process = info.hProcess;
    return true;
}

bool ChildProcess::ReadExitCode(std::uint32_t& code) {
    if (!impl)
        return false;
    DWORD exitCode = 0;
    if (!GetExitCodeProcess(impl->process, &exitCode))
        return false;
    code = exitCode;
    return true;
}

std::uint32_t TickCount() {
    return GetTickCount();
}

void SleepMilliseconds(std::uint32_t milliseconds) {
    Sleep(milliseconds);
}

} // namespace platform
