// The owner of an install job: whoever answers its questions and shows its
// progress (the setup dialog). The engine knows it only through this
// interface, so it never includes a window header.
#pragma once

#include <string>

class JobOwner {
public:
    virtual ~JobOwner() = default;

    // A modal Yes/No (or other) message box owned by the owner; `caption`
    // null means the installer's own caption. Returns the id of the button
    // pressed (platform/MessageBox.h).
    virtual int ShowMessage(const std::string& text, const char* caption, unsigned type) = 0;

    // Called after every copied file: advance the progress bar by one and keep
    // the windows alive.
    virtual void StepProgress() = 0;
};
