// A file that whole lines are appended to (the installer's opt-in run log).
#pragma once

#include <memory>
#include <string>

namespace platform {

class AppendFile {
public:
    AppendFile();
    ~AppendFile(); // closes the file
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    // Opens `path` for appending, creating it when missing (POSIX: mode 0600,
    // less what the umask takes). Refuses, and leaves the object closed, when
    // the last component is a symbolic link (or a reparse point on Windows)
    // or anything but a regular file: a log is never written through a link
    // someone else placed. False when closed.
    bool Open(const std::string& path);
    bool IsOpen() const;

    // Appends `text` at the end of the file in one write, whatever others
    // appended in between. False when the file is closed or the write fell
    // short.
    bool Append(const std::string& text);

    struct Impl;

private:
    std::unique_ptr<Impl> impl;
};

} // namespace platform
