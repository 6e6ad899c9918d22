// Answers the message boxes that a child program shows, for end-to-end tests.
//
// Windows: a thread looks for dialog-class windows (#32770) of running
// installer programs (Quarnel.exe), records their title and text and closes
// them with IDOK. POSIX: child programs without a terminal write their message
// boxes to standard error and answer by themselves, so there is nothing to
// watch (Supported() is false).
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace testsupport {

struct WatchedBox {
    std::string caption;
    std::string text;
};

class MessageBoxWatcher {
public:
    MessageBoxWatcher();  // starts watching
    ~MessageBoxWatcher(); // stops
    MessageBoxWatcher(const MessageBoxWatcher&) = delete;
    MessageBoxWatcher& operator=(const MessageBoxWatcher&) = delete;

    static bool Supported();
    // The boxes closed so far, oldest first.
    std::vector<WatchedBox> Boxes() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl;
};

} // namespace testsupport
