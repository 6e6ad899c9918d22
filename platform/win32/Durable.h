// The folders whose names a copy or a new folder changed, made durable: at
// once, or together at the Commit of the thread's open DurableBatch.
#pragma once

#include <string>

namespace platform {

// Flushes the folder `folder` (with or without a trailing separator; "" for
// the working folder) itself: FlushFileBuffers on a handle to the folder
// opened with write access for that. False, with the system's error, when
// it cannot be opened or flushed.
bool FlushFolder(const std::string& folder);

// A name in `folder` was given, replaced or made: flushed now, or recorded
// for the open batch's Commit (true then).
bool SyncFolderNames(const std::string& folder);

} // namespace platform
