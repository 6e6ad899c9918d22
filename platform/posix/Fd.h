// An open descriptor that closes itself, for the POSIX side's files.
#pragma once

#include <unistd.h>

namespace platform {

// An open descriptor that closes itself.
class Fd {
public:
    explicit Fd(int fd = -1) : fd(fd) {}
    ~Fd() {
        if (fd >= 0)
            close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd; }
    bool valid() const { return fd >= 0; }
    Fd(Fd&& other) noexcept : fd(other.Release()) {}
    Fd& operator=(Fd&& other) noexcept {
        Reset(other.Release());
        return *this;
    }
    int Release() {
        int old = fd;
        fd = -1;
        return old;
    }
    void Reset(int next) {
        if (fd >= 0)
            close(fd);
        fd = next;
    }
    // Closes now and reports whether the close (the last write-back) worked.
    bool Close() {
        int old = fd;
        fd = -1;
        return old < 0 || close(old) == 0;
    }

private:
    int fd;
};

} // namespace platform
