// A progress bar (msctls_progress32). Positions are clamped to the range, as
// the control does.
#pragma once

#include "window/Window.h"

namespace window {

class ProgressBar : public Window {
public:
    // PBM_SETRANGE: both bounds 16-bit, as the message carries them.
    void SetRange16(unsigned short lower, unsigned short upper);
    // PBM_SETRANGE32.
    void SetRange32(int lower, int upper);
    // PBM_GETRANGE.
    void GetRange(int& lower, int& upper) const;
    // PBM_SETPOS: returns the previous position.
    int SetPos(int position);
    // PBM_GETPOS.
    int GetPos() const;
};

} // namespace window
