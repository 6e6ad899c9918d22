/*
 * Marks a running instance with a named mutex: Acquire creates it, and Impl keeps its handle open
 * until Release, another Acquire or destruction closes it.
 */
#include "platform/Instance.h"

#include <windows.h>

namespace platform {

struct InstanceLock::Impl {
    HANDLE mutex = nullptr;
    ~Impl() {
        if (mutex)
            CloseHandle(mutex);
    }
};

InstanceLock::InstanceLock() = default;
InstanceLock::~InstanceLock() = default;

InstanceLock::Result InstanceLock::Acquire(const std::string& name) {
    Release();
    HANDLE mutex = CreateMutexA(nullptr, TRUE, name.c_str());
    // Read before any other call can change it: CreateMutexA also returns a handle for an existing
    // name, and only this code tells.
    const DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS) {
        if (mutex)
            CloseHandle(mutex);
        return Result::AlreadyRunning;
    }
    // A mutex that could not be made says nothing about another instance.
    if (!mutex)
        return Result::Failed;
    impl = std::make_unique<Impl>();
    impl->mutex = mutex;
    return Result::Acquired;
}

void InstanceLock::Release() {
    impl.reset();
}

} // namespace platform
