// The package's settings files (Install.INI, Extend.INI) as a run holds
// them. A run reads each settings file once, at its start: every later
// lookup of that run, by any reader (CPackageSettings), answers from the
// bytes read then, so the whole run sees each file as it stood when the run
// started, and one version of it. A file that cannot be read fails the run;
// one that changes while the run goes on fails it as well (RunSettingsUnchanged).
#pragma once

#include <memory>
#include <string>

#include "platform/ProfileText.h"

// One settings file as it was read.
struct HeldSettingsFile {
    std::string path;
    bool present = false;                                // false: no such file (every read gives its default)
    std::string bytes;                                   // the file's bytes, as they were read or given
    std::shared_ptr<const platform::ProfileParse> parse; // null when not present
};

// The held form of `bytes` as the content of the settings file `path`: for a
// caller that has read the file already and wants its values taken from
// exactly those bytes.
std::shared_ptr<const HeldSettingsFile> SettingsFileFromBytes(const std::string& path, std::string bytes);

// Reads the settings file `path` whole, once. Null with `why` (a sentence
// that names the file) when it is there but cannot be read.
std::shared_ptr<const HeldSettingsFile> ReadSettingsFileOnce(const std::string& path, std::string& why);

// The scope of one run's settings files: while it lives, the held files are
// shared by every reader of the process. Runs do not nest: an inner one
// leaves the outer one's files in place.
class SettingsRun {
public:
    SettingsRun();
    ~SettingsRun();
    SettingsRun(const SettingsRun&) = delete;
    SettingsRun& operator=(const SettingsRun&) = delete;

private:
    bool outermost;
};

// Gives the open run `bytes` as the content of the settings file `path`
// (SettingsFileFromBytes), in place of reading the file: the run's values
// then come from exactly these bytes. Without an open run it does nothing.
void HoldRunSettings(const std::string& path, std::string bytes);

// Reads the package's settings files in `packageFolder` (Install.INI and
// Extend.INI, their names in any case, as CPackageSettings::Locate finds
// them) into the open run, each unless the run holds it already. False with
// `why` when one of them is there but cannot be read.
bool ReadRunSettings(const std::string& packageFolder, std::string& why);

// The open run's held file for `path`; null when no run is open or the run
// holds no file of that path.
std::shared_ptr<const HeldSettingsFile> RunSettingsFile(const std::string& path);

// Adds a file read outside ReadRunSettings to the open run (nothing without one).
void AddRunSettingsFile(std::shared_ptr<const HeldSettingsFile> file);

// Whether every file the open run holds is still what it held: each is read
// anew and compared byte by byte (a file that appeared or went is a change).
// False with `why` naming the first that changed or cannot be read. True
// when no run is open.
bool RunSettingsUnchanged(std::string& why);
