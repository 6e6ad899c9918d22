// Batches of durable copies on Windows. Copies are not deferred here: each
// copy makes its own data durable before it replaces the destination (the
// copy's code in Files.cpp). A rename or a new folder is durable only once
// the folder that holds the name is flushed; a batch flushes each such
// folder once, at its Commit.
#include "Durable.h"

#include "platform/Files.h"
#include "platform/Text.h"

#include <windows.h>

#include <vector>

namespace platform {

bool FlushFolder(const std::string& folder) {
    std::string path = folder.empty() ? std::string(".") : folder;
    // A drive's root keeps its separator; any other folder is opened by its name.
    while (path.size() > 3 && (path.back() == '\\' || path.back() == '/'))
        path.pop_back();
    // Write access is what FlushFileBuffers asks of the handle; sharing
    // everything keeps other handles to the folder working meanwhile.
    HANDLE handle =
        CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    const bool flushed = FlushFileBuffers(handle) != FALSE;
    const DWORD reason = GetLastError();
    CloseHandle(handle);
    SetLastError(reason);
    return flushed;
}

struct DurableBatch::Impl {
    std::vector<std::string> folders; // to be flushed, each once
    DWORD firstError = ERROR_SUCCESS; // of the first failed commit
    Impl* previous = nullptr;

    bool FlushPending() {
        DWORD error = ERROR_SUCCESS;
        for (const std::string& folder : folders)
            if (!FlushFolder(folder) && error == ERROR_SUCCESS)
                error = GetLastError() != ERROR_SUCCESS ? GetLastError() : ERROR_WRITE_FAULT;
        folders.clear();
        if (firstError == ERROR_SUCCESS)
            firstError = error;
        SetLastError(firstError);
        return firstError == ERROR_SUCCESS;
    }
};

namespace {

thread_local DurableBatch::Impl* openBatch = nullptr;

} // namespace

bool SyncFolderNames(const std::string& folder) {
    DurableBatch::Impl* batch = openBatch;
    if (!batch)
        return FlushFolder(folder);
    // Copies come folder by folder: the last one is nearly always it.
    for (std::size_t i = batch->folders.size(); i-- > 0;)
        if (EqualsNoCase(batch->folders[i], folder))
            return true;
    batch->folders.push_back(folder);
    return true;
}

DurableBatch::DurableBatch(std::size_t) : impl(std::make_unique<Impl>()) {
    impl->previous = openBatch;
    openBatch = impl.get();
}

DurableBatch::~DurableBatch() {
    impl->FlushPending();
    openBatch = impl->previous;
}

bool DurableBatch::Commit() {
    return impl->FlushPending();
}

} // namespace platform
