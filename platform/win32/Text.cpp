// The active code page on Windows: the ANSI code page of the system, unless
// one was picked with SetActiveCodePage.
#include "platform/Text.h"

#include <atomic>
#include <windows.h>

namespace platform {

namespace {

std::atomic<unsigned> selectedCodePage{0};

} // namespace

// Windows may report code pages other than 932 and 65001 (1252 on most
// Western systems); they are single-byte and walk as such.
unsigned ActiveCodePage() {
    if (unsigned selected = selectedCodePage.load())
        return selected;
    return GetACP();
}

void SetActiveCodePage(unsigned codePage) {
    selectedCodePage.store(codePage);
}

bool IsLeadByte(unsigned char c) {
    if (unsigned selected = selectedCodePage.load())
        return IsDBCSLeadByteEx(selected, c) != FALSE;
    return IsDBCSLeadByte(c) != FALSE;
}

} // namespace platform
