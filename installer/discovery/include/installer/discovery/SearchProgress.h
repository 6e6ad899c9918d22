// What the target searches report while they run. The progress window of the
// configuration acquisition implements it; the searches never see a window.
#pragma once

#include <string>

class ISearchProgress {
public:
    virtual ~ISearchProgress() = default;

    // Called by AcquireTargets once Install.INI was found and the package
    // caption read, before any search: the place to show the progress
    // window. False ends the acquisition with false and an empty list.
    virtual bool Begin(const std::string& packageCaption) {
        (void)packageCaption;
        return true;
    }

    // A progress bar's range (PBM_SETRANGE32) and position (PBM_SETPOS,
    // PBM_GETPOS). A step reads the position and sets it one higher.
    virtual void SetRange(int lower, int upper) = 0;
    virtual void SetPos(int pos) = 0;
    virtual int GetPos() const = 0;
};

// Progress for a search without a window (the check tool, the unattended
// run): nothing is shown, the position is kept so that the searches' steps
// still add up.
class QuietProgress : public ISearchProgress {
public:
    void SetRange(int, int) override {}
    void SetPos(int newPos) override { pos = newPos; }
    int GetPos() const override { return pos; }

private:
    int pos = 0;
};
