// What the target searches decide about each installed copy they look at.
// The check tool and the run log (SearchLogger.h) implement it to say why a
// copy was or was not offered; the installer passes one only while its run
// log is on, and the searches decide the same with or without one.
#pragma once

#include "installer/discovery/TargetInfo.h"
#include "installer/discovery/UninstallReader.h"

// Why an application left an installed copy out (or, for NoSourceFolder,
// kept it without a source folder).
enum class SearchDecision {
    NoMatch,        // a search token does not occur in the display name
    Excluded,       // an exclude token occurs in it
    TooOld,         // the installed version is below SupportVersion
    Duplicate,      // its folder and its name are already listed
    NoSourceFolder, // no source range holds the version: listed with an empty source folder
    GuidNotFound,   // the application's GUID names no usable subkey
};

// The stable code of a decision ("no-match", "excluded", ...), as the check
// tool and the run log write it.
const char* SearchDecisionCode(SearchDecision decision);

class ISearchObserver {
public:
    virtual ~ISearchObserver() = default;

    // Application `app` (its number in Install.INI's counting) looked at
    // `entry` and decided `decision`. For GuidNotFound, `entry` holds only
    // the GUID as its subkey name.
    virtual void OnDecision(unsigned app, const UninstallEntry& entry, SearchDecision decision) = 0;

    // Application `app` accepted `entry`; `target` is the record as it was
    // appended (before the list is sorted).
    virtual void OnTarget(unsigned app, const UninstallEntry& entry, const TargetInfo& target) = 0;
};
