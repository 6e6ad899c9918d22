// The host's driver database: whether the package may bring its own
// PlcInfo.xml, and the update through the host's rebuild tool Kelvost.
//
// `packageFolder` is the installer's own folder (InstallerFolder()), which holds
// the package's list file InstallList.txt; `installFolder` is a target's
// install folder, with or without a trailing separator.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "installer/log/InstallRecord.h"

// True when the target has the rebuild tool and the package has no list
// file: only then may the package's own PlcInfo.xml be copied. False when the
// list file's path does not fit the system's limit.
bool CanCopyDatabaseFile(const std::string& packageFolder, const std::string& installFolder);

// From now on the rebuild tool is given `path` in place of the package's own
// list file: a private copy of the list's bytes that were verified at start
// (a signed package), which no one can change between the check and the
// tool's read. With `why`, no such copy could be made: every update that
// would give the tool a list fails with it instead.
void UseListFileCopy(const std::string& path, const std::string& why);

// How long UpdateDriverDatabase waits for the tool, and by which clock.
// The clock wraps at 2^32 milliseconds; the wait is measured in unsigned
// 32-bit arithmetic, so a wrap during the wait does not end it.
struct DatabaseWait {
    std::function<std::uint32_t()> tick;
    std::uint32_t limitMilliseconds = 30000;
    DatabaseWait();
};

// The two command lines of the rebuild tool, each path in double quotes.
std::string AddFromListCommand(const std::string& tool, const std::string& protocolFolder,
                               const std::string& listFile);
std::string FullRebuildCommand(const std::string& tool, const std::string& protocolFolder);

// Runs the rebuild tool for one target and waits for it. True when there is
// nothing to do (no list file, or no tool in the target) or the tool ended
// with exit code 0; false when it could not be started, failed, or ran
// longer than the limit (it is left running then); false as well when a path
// it needs (list file, tool, database files) does not fit the system's limit.
// Keeps the windows alive while it waits.
// A tool that anyone but the administrators could have put there or could
// swap (platform::IsTrustedFile) is not run: a failed update. The tool is
// started by its full path, never searched for.
bool UpdateDriverDatabase(const std::string& packageFolder, const std::string& installFolder,
                          const DatabaseWait& wait = DatabaseWait());

// The same update with what it did: NotRun with why (no list file, no tool),
// Succeeded, or Failed with why: a path that does not fit, a look-up that
// failed (a file that cannot be looked for may be there, so no mode is
// chosen), a tool that could not be started, failed, or ran out of time.
// The command line is set once a mode is chosen.
DatabaseRecord RunDatabaseUpdate(const std::string& packageFolder, const std::string& installFolder,
                                 const DatabaseWait& wait = DatabaseWait());
