// Batches of durable copies on Windows. A copy made while a batch is open
// writes its data into a temporary file beside its destination and leaves it
// there, open; the batch's Commit flushes the data of all of them, on a few
// threads at once (the file system then writes them out together rather
// than one journal commit after another), gives them their names in the
// order they were copied, and flushes each folder that got a name or a new
// folder once.
#include "Durable.h"

#include "BeforeNames.h"

#include "platform/Files.h"
#include "platform/Text.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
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

namespace {

// Copies held at most by one batch, whatever it is given: each holds a
// handle, and under Wine a descriptor of the host in the Wine server as well.
constexpr std::size_t kMaxPending = 512;

// Flushes wait for the disk; this many wait together.
constexpr std::size_t kFlushThreads = 8;

// The error of `work`(i) for every i below `count`, run on up to
// kFlushThreads threads (fewer when no more can be started). `work` returns
// false and leaves its reason in GetLastError() when it fails.
template <typename Work> std::vector<DWORD> RunTogether(std::size_t count, Work work) {
    std::vector<DWORD> errors(count, ERROR_SUCCESS);
    std::atomic<std::size_t> next{0};
    const auto run = [&] {
        for (std::size_t i = next++; i < count; i = next++)
            if (!work(i))
                errors[i] = GetLastError() != ERROR_SUCCESS ? GetLastError() : ERROR_WRITE_FAULT;
    };
    std::vector<std::thread> helpers;
    const std::size_t wanted = std::min(kFlushThreads, count);
    try {
        while (helpers.size() + 1 < wanted)
            helpers.emplace_back(run);
    } catch (const std::system_error&) {
        // The threads that started, and this one, do the rest.
    }
    run();
    for (std::thread& helper : helpers)
        helper.join();
    return errors;
}

} // namespace

struct DurableBatch::Impl {
    std::size_t maxPending = kMaxPending;
    std::vector<PendingCopy> pending; // whole copies waiting for their names
    std::vector<std::string> folders; // to be flushed, each once
    DWORD firstError = ERROR_SUCCESS; // of the first failed commit
    Impl* previous = nullptr;

    void NoteFolder(const std::string& folder) {
        // Copies come folder by folder: the last one is nearly always it.
        for (std::size_t i = folders.size(); i-- > 0;)
            if (EqualsNoCase(folders[i], folder))
                return;
        folders.push_back(folder);
    }

    bool CommitPending() {
        DWORD error = ERROR_SUCCESS;
        // The data of every copy first: a copy whose data cannot be made
        // durable gets no name, and its destination keeps what it had.
        const std::vector<DWORD> flushed =
            RunTogether(pending.size(), [this](std::size_t i) { return FlushFileBuffers(pending[i].file); });
        // The thread's step before names (the journal made durable): when
        // it fails, no copy gets its name.
        const bool mayName = pending.empty() || RunBeforeNames();
        const DWORD stepError = mayName ? ERROR_SUCCESS : GetLastError();
        // The names, in the order of the copies; one that fails does not
        // keep the others from theirs.
        for (std::size_t i = 0; i < pending.size(); ++i) {
            PendingCopy& copy = pending[i];
            if (!mayName) {
                SetLastError(stepError != ERROR_SUCCESS ? stepError : ERROR_WRITE_FAULT);
                DropCopy(copy);
            } else if (flushed[i] != ERROR_SUCCESS) {
                SetLastError(flushed[i]);
                DropCopy(copy);
            } else if (GiveCopyName(copy)) {
                NoteFolder(copy.folder);
                continue;
            } else {
                NoteFolder(copy.folder); // a failed move may have left a name behind
            }
            if (error == ERROR_SUCCESS)
                error = GetLastError() != ERROR_SUCCESS ? GetLastError() : ERROR_WRITE_FAULT;
        }
        pending.clear();
        const std::vector<DWORD> folderErrors =
            RunTogether(folders.size(), [this](std::size_t i) { return FlushFolder(folders[i]); });
        for (DWORD folderError : folderErrors)
            if (error == ERROR_SUCCESS)
                error = folderError;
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
    batch->NoteFolder(folder);
    return true;
}

bool BatchOpen() {
    return openBatch != nullptr;
}

bool DeferCopy(PendingCopy& copy) {
    DurableBatch::Impl* batch = openBatch;
    if (batch->pending.size() >= batch->maxPending && !batch->CommitPending()) {
        DropCopy(copy);
        return false;
    }
    batch->pending.push_back(std::move(copy));
    copy.file = INVALID_HANDLE_VALUE;
    return true;
}

DurableBatch::DurableBatch(std::size_t maxOpenFiles) : impl(std::make_unique<Impl>()) {
    impl->maxPending = std::max<std::size_t>(1, std::min(maxOpenFiles, kMaxPending));
    impl->previous = openBatch;
    openBatch = impl.get();
}

DurableBatch::~DurableBatch() {
    // Whole copies are not thrown away: the caller had been told they were made.
    impl->CommitPending();
    openBatch = impl->previous;
}

bool DurableBatch::Commit() {
    return impl->CommitPending();
}

} // namespace platform
