/*
 * A worker thread goes through the top-level windows about every 50 ms and hands each one to
 * Visit, which filters, records and answers it. The worker and the callers of Boxes() share the
 * list of boxes under one mutex. The destructor stops and joins the thread before Impl goes.
 */
#include "support/MessageBoxWatcher.h"

#include <windows.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace testsupport {

struct MessageBoxWatcher::Impl {
    std::atomic<bool> stop{false};
    mutable std::mutex lock;
    std::vector<WatchedBox> boxes;
    std::vector<HWND> answered;
    std::thread worker;

    // Only the installer's boxes: other test programs that run at the same
    // time show dialogs of the same class, which must be left alone.
    static bool IsInstaller(DWORD processId) {
        HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
        if (!process)
            return false;
        char image[MAX_PATH] = {};
        DWORD size = sizeof image;
        const bool named = QueryFullProcessImageNameA(process, 0, image, &size) != 0;
        CloseHandle(process);
        if (!named)
            return false;
        std::string name(image);
        // Only the file name counts, in any letter case: "C:\X\QUARNEL.EXE" is cut to
        // "QUARNEL.EXE" and matches.
        const std::size_t slash = name.find_last_of("\\/");
        if (slash != std::string::npos)
            name.erase(0, slash + 1);
        return lstrcmpiA(name.c_str(), "Quarnel.exe") == 0;
    }

    static BOOL CALLBACK Visit(HWND window, LPARAM context) {
        auto* self = reinterpret_cast<Impl*>(context);
        char className[64] = {};
        GetClassNameA(window, className, sizeof className);
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        // TRUE tells EnumWindows to go on to the next window. A box that is not visible yet is not
        // marked as answered, so a later pass can still take it.
        if (std::string(className) != "#32770" || process == GetCurrentProcessId() ||
            !IsWindowVisible(window) || !IsInstaller(process))
            return TRUE;
        std::lock_guard<std::mutex> guard(self->lock);
        // A box may still be open on the next pass; without this check it would be recorded twice.
        for (HWND seen : self->answered)
            if (seen == window)
                return TRUE;
        char caption[512] = {};
        GetWindowTextA(window, caption, sizeof caption);
        // The message text is the box's static control (id 0xFFFF).
        char text[2048] = {};
        GetDlgItemTextA(window, 0xFFFF, text, sizeof text);
        self->boxes.push_back({caption, text});
        self->answered.push_back(window);
        // Posting does not wait for the other program to handle the message, so a busy one cannot
        // hold up this thread.
        PostMessageA(window, WM_COMMAND, IDOK, 0);
        PostMessageA(window, WM_CLOSE, 0, 0);
        return TRUE;
    }
};

MessageBoxWatcher::MessageBoxWatcher() : impl(std::make_unique<Impl>()) {
    Impl* self = impl.get();
    impl->worker = std::thread([self] {
        while (!self->stop) {
            EnumWindows(&Impl::Visit, reinterpret_cast<LPARAM>(self));
            Sleep(50);
        }
    });
}

MessageBoxWatcher::~MessageBoxWatcher() {
    // The flag must be set before the join, or the worker's loop would never end.
    impl->stop = true;
    impl->worker.join();
}

bool MessageBoxWatcher::Supported() {
    return true;
}

std::vector<WatchedBox> MessageBoxWatcher::Boxes() const {
    std::lock_guard<std::mutex> guard(impl->lock);
    return impl->boxes;
}

} // namespace testsupport
