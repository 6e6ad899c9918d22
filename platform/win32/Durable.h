// Making copies and names durable on Windows: at once, or together at the
// Commit of the thread's open DurableBatch.
#pragma once

#include <windows.h>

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

// A whole copy in a temporary file beside its destination, waiting for its
// name. `file` is the temporary file's handle (sharing delete access only),
// which GiveCopyName and DropCopy close.
struct PendingCopy {
    HANDLE file = INVALID_HANDLE_VALUE;
    std::string temp;           // the temporary file's path
    std::string destination;    // the path it is moved to
    std::string folder;         // the folder of both, with its separator
    DWORD attributes = 0;       // given after the move (the read-only one); 0: none
    bool deleteOnClose = false; // marked to go with its handle until it is given its name
};

// Moves a whole copy whose data is durable over its destination and gives it
// its attributes (Files.cpp). The folder's new name is not yet durable: the
// caller flushes `copy.folder`. A copy that cannot be moved is dropped, and
// GetLastError() tells why.
bool GiveCopyName(PendingCopy& copy);

// Removes a copy that gets no name; GetLastError() keeps the failure's error.
void DropCopy(PendingCopy& copy);

// Whether a batch is open on this thread.
bool BatchOpen();

// Hands a whole copy to the open batch, whose Commit makes its data durable
// and then gives it its name. A batch that holds as many copies as it may
// commits them first; when that fails, `copy` is dropped too and this is
// false.
bool DeferCopy(PendingCopy& copy);

} // namespace platform
