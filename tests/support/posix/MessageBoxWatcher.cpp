/*
 * Watcher without a thread or any state: its list of boxes stays empty, whatever a child program
 * shows.
 */
#include "support/MessageBoxWatcher.h"

namespace testsupport {

struct MessageBoxWatcher::Impl {};

MessageBoxWatcher::MessageBoxWatcher() = default;
MessageBoxWatcher::~MessageBoxWatcher() = default;

bool MessageBoxWatcher::Supported() {
    return false;
}

std::vector<WatchedBox> MessageBoxWatcher::Boxes() const {
    return {};
}

} // namespace testsupport
