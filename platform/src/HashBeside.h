// SHA-256 of what a reader reads, computed on a second thread beside it.
//
// The reader fills Buffer(), hands it over with Hand(), and fills the next
// buffer while the worker hashes the last one; Finish() waits for the worker
// and gives the digest. A buffer handed over may still be read (written out,
// compared) until Buffer() is asked for again, but not changed. Whatever
// ends the reading, the destructor waits until the worker holds no buffer.
//
// Each thread keeps one worker (made at its first use, stopped with the
// thread), so a file costs no thread of its own. A stream expected to fit in
// one buffer is hashed on the reader's thread: there is nothing to read
// beside its hash, and handing it over costs more than it saves. So is one
// where no worker can be had (another HashBeside of the thread holds it, or
// no thread can be made); the result is the same.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/Crypto.h"

namespace platform {

class HashWorker;

class HashBeside {
public:
    // Buffers of `chunk` bytes, for a stream of about `expected` bytes.
    HashBeside(std::size_t chunk, std::uint64_t expected);
    ~HashBeside();
    HashBeside(const HashBeside&) = delete;
    HashBeside& operator=(const HashBeside&) = delete;

    // The buffer to fill next, `chunk` bytes, no longer in the worker's use.
    char* Buffer();
    // Hands the first `count` bytes of the last Buffer() to be hashed.
    void Hand(std::size_t count);
    // The bytes handed so far.
    std::uint64_t Size() const { return size; }
    // The digest of every byte handed, once the worker is done with them.
    Sha256Digest Finish();

private:
    HashWorker* worker = nullptr; // this thread's, held; null: hashed here
    std::unique_ptr<char[]> own;  // the buffer without a worker
    Sha256 digest;
    std::uint64_t size = 0;
    char* last = nullptr;
};

} // namespace platform
