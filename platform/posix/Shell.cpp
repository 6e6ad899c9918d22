#include "platform/Shell.h"

#include <cstdlib>

#include "ProcessSpawn.h"
#include "platform/Process.h"

namespace platform {

namespace {

constexpr const char* kDefaultCommonDocuments = "/srv/quarnel/documents";
constexpr const char* kDefaultCommonAppData = "/srv/quarnel/appdata";

// Results in the manner of ShellExecuteA and WinExec: above 32 is success.
constexpr int kOpened = 42;
constexpr int kNoAssociation = 31; // SE_ERR_NOASSOC: nothing to open it with
constexpr int kFileNotFound = 2;   // the browser command could not be started

// xdg-open hands the address over and ends; one that is still busy after
// this long is taken to have opened it.
constexpr std::uint32_t kOpenerWaitMs = 5000;

// xdg-open's verdict: true when it opened the address (exit code 0, or still
// running after the wait), false when it is missing or failed.
bool OpenWithXdgOpen(const std::string& address) {
    pid_t pid = SpawnProgram({"xdg-open", address}, true, true);
    if (pid <= 0)
        return false;
    const std::uint32_t start = TickCount();
    for (;;) {
        int status = 0;
        bool failed = false;
        if (PollChild(pid, status, failed))
            return status == 0;
        if (failed)
            return false;
        if (TickCount() - start > kOpenerWaitMs) {
            ReapWhenDone(pid);
            return true;
        }
        SleepMilliseconds(10);
    }
}

// $BROWSER, split into arguments by the Windows command-line rules before the
// address goes in: every "%s" in an argument becomes the address, or the
// address is appended as a last argument when no argument holds "%s". The
// address is always within one argument, whatever it contains.
int OpenWithBrowserVariable(const std::string& address) {
    const char* browser = std::getenv("BROWSER");
    if (!browser || !*browser)
        return kNoAssociation;
    std::vector<std::string> argv = SplitCommandLine(browser);
    if (argv.empty())
        return kNoAssociation;
    bool placed = false;
    for (std::string& argument : argv) {
        std::size_t pos = 0;
        while ((pos = argument.find("%s", pos)) != std::string::npos) {
            argument.replace(pos, 2, address);
            pos += address.size();
            placed = true;
        }
    }
    if (!placed)
        argv.push_back(address);
    // Quiet, as xdg-open: a browser's messages would land on the terminal dialog.
    pid_t pid = SpawnProgram(argv, true, true);
    if (pid <= 0)
        return kFileNotFound;
    ReapWhenDone(pid);
    return kOpened;
}

} // namespace

std::string SpecialFolderPath(SpecialFolder folder) {
    const bool documents = folder == SpecialFolder::CommonDocuments;
    const char* set = std::getenv(documents ? "QUARNEL_COMMON_DOCUMENTS" : "QUARNEL_COMMON_APPDATA");
    std::string path = set ? set : (documents ? kDefaultCommonDocuments : kDefaultCommonAppData);
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

int OpenAddress(const std::string& address, int show) {
    (void)show; // a terminal has no window state to pass on
    if (OpenWithXdgOpen(address))
        return kOpened;
    return OpenWithBrowserVariable(address);
}

} // namespace platform
