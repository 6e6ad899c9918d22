// The single-instance guard of dialog mode.
#pragma once

#include <memory>
#include <string>

namespace platform {

class InstanceLock {
public:
    InstanceLock();
    ~InstanceLock(); // releases the lock
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    enum class Result { Acquired, AlreadyRunning, Failed };

    // Windows: CreateMutexA(NULL, TRUE, name); AlreadyRunning exactly when
    // GetLastError() is ERROR_ALREADY_EXISTS right after the call, Failed
    // for a null handle with another error. POSIX: an exclusive non-blocking
    // flock on a lock file named after `name`, in $XDG_RUNTIME_DIR or else in
    // a per-user folder under /tmp made with mode 0700 and checked to be ours,
    // opened with O_NOFOLLOW. A failure to make the lock is Failed, never
    // AlreadyRunning. Held until Release, destruction or the process's end.
    Result Acquire(const std::string& name);
    void Release();

    struct Impl;

private:
    std::unique_ptr<Impl> impl;
};

} // namespace platform
