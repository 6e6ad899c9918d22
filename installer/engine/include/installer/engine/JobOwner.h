// The owner of an install: whoever answers its questions and follows its
// progress (the setup dialog; a fixed answer where no one can be asked). The
// engine knows it only through this interface: it asks by kind and path and
// gets yes or no; texts, icons and buttons are the owner's business.
#pragma once

#include <string>

// What the engine asks before it overwrites something newer.
enum class OwnerQuestion {
    OverwriteNewerFile,   // `path`: a destination file written later than the package's
    OverwriteNewerFolder, // `path`: a destination folder (a .PAK unit, "Protocol",
                          // "Manual") that holds a file newer than the package's
};

class JobOwner {
public:
    virtual ~JobOwner() = default;

    // True for yes: overwrite.
    virtual bool Ask(OwnerQuestion question, const std::string& path) = 0;

    // Called after every file decided in a target's package tree (copied or
    // left alone as the same): advance the progress by one and keep the
    // windows alive.
    virtual void StepProgress() = 0;

    // The target's driver-database update is about to start (the dialog
    // shows it in its status line).
    virtual void DatabaseUpdateStarts(const std::string& displayName) { static_cast<void>(displayName); }
};

// An owner without a window: every question gets the same answer, and
// progress is not followed.
class FixedAnswerOwner : public JobOwner {
public:
    explicit FixedAnswerOwner(bool yes) : yes(yes) {}
    bool Ask(OwnerQuestion, const std::string&) override { return yes; }
    void StepProgress() override {}

private:
    bool yes;
};
