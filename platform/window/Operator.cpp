/*
 * Chooses who answers for the dialogs of a thread: the operator installed there, or
 * PersonOperator() when there is none.
 */
#include "window/Operator.h"

#include "platform/MessageBox.h"

namespace window {

namespace {
thread_local Operator* installed = nullptr;
}

Operator& CurrentOperator() {
    return installed ? *installed : PersonOperator();
}

// The caller keeps the returned operator to put it back later; null brings back the default.
Operator* InstallOperator(Operator* op) {
    Operator* previous = installed;
    installed = op;
    return previous;
}

int DefaultAnswer(unsigned flags) {
    // For example, flags 0x1 alone give kIdOk, and 0x1 with kMbDefButton2 gives kIdCancel.
    bool second = (flags & 0xF00) == platform::kMbDefButton2;
    switch (flags & 0xF) {
    case platform::kMbYesNo:
        return second ? platform::kIdNo : platform::kIdYes;
    case 0x1: // OK, Cancel
        return second ? platform::kIdCancel : platform::kIdOk;
    default:
        return platform::kIdOk;
    }
}

} // namespace window
