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
    // flock on the file `name` + ".lock", in $XDG_RUNTIME_DIR or else in the
    // per-user folder "<name>-<uid>" (ProductNames.h) under $TMPDIR (default /tmp), made with
    // mode 0700 and checked to be ours, opened with O_NOFOLLOW; a name that
    // holds a slash is Failed. A failure to make the lock is Failed, never
    // AlreadyRunning. Held until Release, destruction or the process's end;
    // started children do not inherit it.
    Result Acquire(const std::string& name);
    void Release();

    struct Impl;

private:
    std::unique_ptr<Impl> impl;
};

} // namespace platform
