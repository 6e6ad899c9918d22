// SHA-256 of what a reader reads, computed on a second thread beside it.
//
// The reader fills Buffer(), hands it over with Hand(), and fills the next
// buffer while the worker hashes the last one; Finish() waits for the worker
// and gives the digest. A buffer handed over may still be read (written out,
// compared) until Buffer() is asked for again, but not changed. Whatever
// ends the reading, the destructor waits until the worker holds no buffer
// and has ended.
//
// A stream expected to fit in one buffer is hashed on the reader's thread:
// there is nothing to read beside its hash, and a thread costs more than it
// saves. A longer one gets a thread of its own, which the destructor joins
// (so does one whose thread cannot be made: it is hashed here). The digest
// is the same either way.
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
    Sha256 digest;                      // before the worker, which feeds it
    std::unique_ptr<HashWorker> worker; // null: hashed here
    std::unique_ptr<char[]> own;        // the buffer without a worker
    std::uint64_t size = 0;
    char* last = nullptr;
};

} // namespace platform
