// Files kept aside so that a change can be taken back: a second name for a
// file that is about to be replaced, a move back over what replaced it, and
// a step that must be durable before a copy gives any destination its name.
#pragma once

#include <functional>
#include <string>

namespace platform {

// Gives the file at `existing` the second name `kept` (a new name: nothing
// may be there), so that it outlives its replacement by a copy: a hard link
// where the file system allows one (POSIX link, which links a symbolic link
// itself; Windows CreateHardLinkW), no bytes copied. Where links are refused
// (another volume, a file system without them, too many links) the file is
// copied instead, with its last-write time and permissions. The new name is
// not yet durable: SyncFolder on the folder of `kept` makes it so. False,
// with LastErrorText() saying why, when neither could be done; `kept` is
// then not left behind.
bool KeepFileAs(const std::string& existing, const std::string& kept);

// Moves the file `kept` back to `path`, replacing what is there (a file, or
// a link itself), in one rename where both are on one volume, else by a
// copy into a temporary name beside `path` that then replaces it; `kept` is
// gone afterwards. Durable once SyncFolder of the folder of `path` (and of
// `kept`) returned true.
bool MoveFileBack(const std::string& kept, const std::string& path);

// Makes the names in `folder` (with or without a trailing separator) durable:
// fsync of the folder; Windows: FlushFileBuffers on its handle.
bool SyncFolder(const std::string& folder);

// Writes `text` as the whole of a new file `path` (failing when something is
// there) and makes it durable, with its name: for a small record that must
// survive a power cut before anything else changes.
bool WriteNewFile(const std::string& path, const std::string& text);

// Appends `text` to the file `path` (a kill after it returns loses none of
// it) and, with `durable`, makes the file's data durable (fdatasync; Windows
// FlushFileBuffers), also what earlier calls appended. False when it is
// missing or a write or the sync fails.
bool AppendToFile(const std::string& path, const std::string& text, bool durable);

// Installs `step` for the copies of this thread (an empty one removes it):
// CopyFileOverwrite and GuardedFolder::CopyFileInto run it before they give
// any destination its name (on POSIX before a DurableBatch gives the names
// of its copies, and before the name of a copy made without one; on Windows
// before each copy's rename). A step that returns false fails those copies,
// and no destination is changed by them.
void SetBeforeNames(std::function<bool()> step);

} // namespace platform
