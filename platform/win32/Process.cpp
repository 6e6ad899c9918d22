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

bool IsAbsolutePath(const std::string& path) {
    const bool drive = path.size() > 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
    const bool unc = path.size() > 2 && path[0] == '\\' && path[1] == '\\';
    return drive || unc;
}

bool ChildProcess::Start(const std::string& application, const std::string& commandLine) {
    impl.reset();
    // Named apart from the command line, the program is never looked for in
    // the installer's folder, the current folder or PATH, and a blank in its
    // path never makes "C:\Program.exe" of it.
    if (!IsAbsolutePath(application))
        return false;
    // CreateProcessA may write into the command line; it gets a copy.
    std::string line = commandLine;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION info = {};
    if (!CreateProcessA(application.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &info))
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
