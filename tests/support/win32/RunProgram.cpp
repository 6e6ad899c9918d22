#include "support/RunProgram.h"

#include <windows.h>

namespace testsupport {

namespace {

// Quotes one argument so that the C runtime's parser gives it back unchanged:
// backslashes are doubled only where they come before a quote.
std::string QuoteArgument(const std::string& argument) {
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            quoted.append(backslashes * 2 + 1, '\\');
        } else {
            quoted.append(backslashes, '\\');
        }
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, '\\');
    quoted += '"';
    return quoted;
}

} // namespace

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
    std::string commandLine = QuoteArgument(program);
    for (const auto& argument : arguments)
        commandLine += " " + QuoteArgument(argument);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        workingFolder.empty() ? nullptr : workingFolder.c_str(), &si, &pi))
        return false;
    CloseHandle(pi.hThread);
    impl->process = pi.hProcess;
    return true;
}

int ChildRun::Wait() {
    if (!impl->process)
        return kNoExitCode;
    DWORD code = 0;
    const bool ended = WaitForSingleObject(impl->process, INFINITE) == WAIT_OBJECT_0 &&
                       GetExitCodeProcess(impl->process, &code);
    CloseHandle(impl->process);
    impl->process = nullptr;
    return ended ? static_cast<int>(code) : kNoExitCode;
}

} // namespace testsupport
