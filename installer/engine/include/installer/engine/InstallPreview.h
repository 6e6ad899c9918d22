// What an install of one target would do, told without writing anything: the
// dry run's verdict per copy.
#pragma once

#include <string>

#include "installer/engine/InstallTarget.h"

struct TargetPreview {
    enum class Verdict {
        UpToDate,    // every file the copy would write is already the same
        WouldChange, // `files` files would be written
        WouldFail,   // the install would fail; `why` says why
    };
    Verdict verdict = Verdict::UpToDate;
    int files = 0;   // files that would be written (also before a failure)
    int kept = 0;    // newer files and units that the answer No would keep
    std::string why; // WouldFail only
};

// The package copy of InstallTarget for `request` (its Package rules: the
// database file, the units .PAK, "Protocol" and "Manual", the newer files),
// decided file by file against what the target holds, with the questions
// about newer files answered `overwriteNewer`. It fails where the install
// is certain to: step 1's refusal (InstallRefusal), a source folder that
// cannot be listed, a folder of the package where the target has a file, a
// file of the package that would replace a folder or a read-only file, a
// path past the system's limit. Nothing is written, made or run; the
// simulator data and the database update are not looked at.
TargetPreview PreviewTarget(const InstallRequest& request, bool overwriteNewer);
