// The replay of a logging file system's record (tool/LoggingFs.cpp): the
// tree that a remount would show after a power cut after each operation,
// under the strict rule of what a disk keeps. A file's data survives only
// after an fsync of that file or a sync of the whole file system; a name
// (made, linked, renamed, removed) only after an fsync of its folder or such
// a sync. Whatever was not made durable is lost whole: a file whose data
// never was is empty, a name never synced is as before.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>

namespace powercut {

// One state a remount could show: the files below the mount (relative paths
// with '/') and their bytes, and the folders.
struct CutState {
    std::map<std::string, std::string> files;
    std::set<std::string> folders;
    bool operator==(const CutState& other) const { return files == other.files && folders == other.folders; }
};

struct ReplaySummary {
    int operations = 0; // cut points: one after each operation of the run
    int states = 0;     // of which showed a durable state not seen just before
    bool ok = false;    // the record could be read
    std::string failure;
};

// Reads the record at `log` (and `log`.data) and calls `visit` with the
// durable state after every operation that changed it (and once for the state
// before the first), with the number of the first operation after which it
// holds (0: before any) and whether it is the state after the last one; and
// `visitKill`, when given, with the state as the program left it after each
// operation, which is what a kill there leaves (the kernel writes it all out).
ReplaySummary Replay(const std::string& log,
                     const std::function<void(const CutState&, int cutAfter, bool last)>& visit,
                     const std::function<void(const CutState&, int killAfter)>& visitKill = nullptr);

} // namespace powercut
