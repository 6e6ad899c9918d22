#include "platform/Process.h"

#include <windows.h>

#include <vector>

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

namespace {

// A handle on the null device that a child may inherit, closed with this.
struct NullDevice {
    HANDLE handle = INVALID_HANDLE_VALUE;
    explicit NullDevice(DWORD access) {
        SECURITY_ATTRIBUTES inherit = {};
        inherit.nLength = sizeof inherit;
        inherit.bInheritHandle = TRUE;
        handle = CreateFileA("NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                             nullptr);
    }
    ~NullDevice() {
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    }
    NullDevice(const NullDevice&) = delete;
    NullDevice& operator=(const NullDevice&) = delete;
};

// The attribute list that limits what a child inherits to `handles`.
struct InheritOnly {
    std::vector<char> storage;
    LPPROC_THREAD_ATTRIBUTE_LIST list = nullptr;
    InheritOnly(HANDLE* handles, std::size_t count) {
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        storage.resize(size);
        auto* candidate = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
        if (!InitializeProcThreadAttributeList(candidate, 1, 0, &size))
            return;
        if (!UpdateProcThreadAttribute(candidate, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles,
                                       count * sizeof(HANDLE), nullptr, nullptr)) {
            DeleteProcThreadAttributeList(candidate);
            return;
        }
        list = candidate;
    }
    ~InheritOnly() {
        if (list)
            DeleteProcThreadAttributeList(list);
    }
    InheritOnly(const InheritOnly&) = delete;
    InheritOnly& operator=(const InheritOnly&) = delete;
};

} // namespace

bool ChildProcess::Start(const std::string& application, const std::string& commandLine) {
    impl.reset();
    // Named apart from the command line, the program is never looked for in
    // the installer's folder, the current folder or PATH, and a blank in its
    // path never makes "C:\Program.exe" of it.
    if (!IsAbsolutePath(application))
        return false;
    // The child's standard handles are the null device, and they are all it
    // inherits: none of ours (a caller's pipe above all) reaches it or what
    // it leaves running.
    NullDevice input(GENERIC_READ);
    NullDevice output(GENERIC_WRITE);
    if (input.handle == INVALID_HANDLE_VALUE || output.handle == INVALID_HANDLE_VALUE)
        return false;
    HANDLE inherited[] = {input.handle, output.handle};
    InheritOnly only(inherited, 2);
    if (!only.list)
        return false;
    // CreateProcessA may write into the command line; it gets a copy.
    std::string line = commandLine;
    STARTUPINFOEXA startup = {};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
    startup.StartupInfo.wShowWindow = SW_SHOWNORMAL;
    startup.StartupInfo.hStdInput = input.handle;
    startup.StartupInfo.hStdOutput = output.handle;
    startup.StartupInfo.hStdError = output.handle;
    startup.lpAttributeList = only.list;
    PROCESS_INFORMATION info = {};
    if (!CreateProcessA(application.c_str(), &line[0], nullptr, nullptr, TRUE, EXTENDED_STARTUPINFO_PRESENT,
                        nullptr, nullptr, &startup.StartupInfo, &info))
        return false;
    CloseHandle(info.hThread);
    impl = std::make_unique<Impl>();
    impl->process = info.hProcess;
    return true;
}

ChildState ChildProcess::Poll(std::uint32_t& code) {
    if (!impl)
        return ChildState::Unreadable;
    DWORD exitCode = 0;
    if (!GetExitCodeProcess(impl->process, &exitCode))
        return ChildState::Unreadable;
    if (exitCode == STILL_ACTIVE)
        return ChildState::Running;
    code = exitCode;
    return ChildState::Ended;
}

std::uint32_t TickCount() {
    return GetTickCount();
}

void SleepMilliseconds(std::uint32_t milliseconds) {
    Sleep(milliseconds);
}

} // namespace platform
