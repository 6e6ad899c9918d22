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
    // less what the umask takes). A log is never written where someone else
    // steers it, so Open refuses, and leaves the object closed, when
    // - a folder of the path is a symbolic link (on Windows a reparse point:
    //   a link or a junction); the folders are opened one by one from the
    //   first, each without following a link, and the file is opened in the
    //   last of them, so nothing can swap a folder in between;
    // - the file itself is a link, or anything but a regular file;
    // - an existing file belongs to another user (Windows: its owner is
    //   neither the running user nor the owner the process gives the files it
    //   creates), or has more than one name (hard links).
    // Error() then says why. False when closed.
    bool Open(const std::string& path);
    bool IsOpen() const;

    // Why the last Open failed, in words: "a folder of the path is a symbolic
    // link: /var/tmp/logs", "it belongs to another user", or the system's
    // text of an error. Empty after a successful Open.
    const std::string& Error() const;

    // Appends `text` at the end of the file, whatever others appended in
    // between. Appenders take turns under a lock on the file (POSIX: flock;
    // Windows: LockFileEx), so lines of processes that append at once do not
    // mix as long as each line is one call. When the file does not end in a
    // line break (a line cut short by a full disk or a killed writer), a
    // line break goes first; that is looked at within the turn, never while
    // another appender's line is half written. A write that falls short (a
    // full disk) gives false; POSIX adds the rest with further writes first,
    // still within the turn. False as well when the file is closed or a
    // write fails.
    bool Append(const std::string& text);

    struct Impl;

private:
    std::unique_ptr<Impl> impl;
};

} // namespace platform
