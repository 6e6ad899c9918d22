#include "HashBeside.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace platform {

// A thread that hashes the buffers handed to it, in order, into the digest
// of its HashBeside. Two buffers: one filled by the reader while the other
// is hashed.
class HashWorker {
public:
    HashWorker(std::size_t chunk, Sha256& digest)
        : buffers{std::vector<char>(chunk), std::vector<char>(chunk)}, digest(digest),
          thread([this] { Run(); }) {}
    // Waits for what is handed, then for the thread's end.
    ~HashWorker() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stop = true;
        }
        changed.notify_all();
        thread.join();
    }
    HashWorker(const HashWorker&) = delete;
    HashWorker& operator=(const HashWorker&) = delete;

    // The next buffer to fill: the one handed two turns ago must be hashed.
    char* Next() {
        const std::uint64_t turn = handed.load(std::memory_order_relaxed);
        if (turn >= 2)
            WaitFor(turn - 1);
        return buffers[turn % 2].data();
    }
    void Hand(std::size_t count) {
        const std::uint64_t turn = handed.load(std::memory_order_relaxed);
        counts[turn % 2] = count;
        handed.store(turn + 1, std::memory_order_release);
        Signal();
    }
    // Waits until every buffer handed is hashed.
    void Drain() { WaitFor(handed.load(std::memory_order_relaxed)); }

private:
    // A short spin before sleeping: the next buffer usually follows within
    // microseconds, sooner than a sleeping thread wakes.
    static constexpr std::chrono::microseconds kSpin{50};

    template <typename Ready> static bool Spin(Ready ready) {
        const auto until = std::chrono::steady_clock::now() + kSpin;
        for (;;) {
            for (int i = 0; i < 1024; ++i)
                if (ready())
                    return true;
            if (std::chrono::steady_clock::now() >= until)
                return false;
        }
    }
    void Signal() {
        { std::lock_guard<std::mutex> lock(mutex); }
        changed.notify_all();
    }
    void WaitFor(std::uint64_t turns) {
        const auto done = [&] { return hashed.load(std::memory_order_acquire) >= turns; };
        if (Spin(done))
            return;
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, done);
    }
    void Run() {
        std::uint64_t turn = 0;
        for (;;) {
            if (!Spin([&] { return handed.load(std::memory_order_acquire) > turn; })) {
                std::unique_lock<std::mutex> lock(mutex);
                changed.wait(lock, [&] { return stop || handed.load(std::memory_order_acquire) > turn; });
                if (handed.load(std::memory_order_acquire) <= turn)
                    return; // stopped, and nothing is left to hash
            }
            digest.Update(buffers[turn % 2].data(), counts[turn % 2]);
            hashed.store(++turn, std::memory_order_release);
            Signal();
        }
    }

    std::vector<char> buffers[2];
    std::size_t counts[2] = {0, 0};
    Sha256& digest;
    std::atomic<std::uint64_t> handed{0};
    std::atomic<std::uint64_t> hashed{0};
    std::mutex mutex;
    std::condition_variable changed;
    bool stop = false;
    std::thread thread; // last: started once the rest is made
};

HashBeside::HashBeside(std::size_t chunk, std::uint64_t expected) {
    if (expected > chunk) {
        try {
            worker = std::make_unique<HashWorker>(chunk, digest);
        } catch (const std::system_error&) {
            // No thread to be had: hashed here.
        }
    }
    if (!worker)
        own.reset(new char[chunk]);
}

HashBeside::~HashBeside() {
    const int error = errno; // the reason the reading ended stays the caller's
    worker.reset();
    errno = error;
}

char* HashBeside::Buffer() {
    last = worker ? worker->Next() : own.get();
    return last;
}

void HashBeside::Hand(std::size_t count) {
    size += count;
    if (worker)
        worker->Hand(count);
    else
        digest.Update(last, count);
}

Sha256Digest HashBeside::Finish() {
    if (worker)
        worker->Drain();
    return digest.Finish();
}

} // namespace platform
