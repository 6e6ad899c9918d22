#include "platform/Console.h"

#include <cstring>

#include <windows.h>

namespace platform {

void HideConsoleWindow() {
    char savedTitle[1024] = {};
    char tempTitle[1024] = {};
    GetConsoleTitleA(savedTitle, sizeof savedTitle);
    wsprintfA(tempTitle, "%d/%d", static_cast<int>(GetTickCount()), static_cast<int>(GetCurrentProcessId()));
    SetConsoleTitleA(tempTitle);
    Sleep(40); // let the console host show the new title
    HWND console = FindWindowA(nullptr, tempTitle);
    // Restored even when no window was found.
    SetConsoleTitleA(savedTitle);
    if (console)
        ShowWindow(console, SW_HIDE);
}

bool IsSystemHelpRequest(const char* argument) {
    return argument && (std::strcmp(argument, "/?") == 0 || std::strcmp(argument, "-?") == 0);
}

} // namespace platform
