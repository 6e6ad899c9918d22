// What CompareFiles does with a source that this thread's copy check lists
// (Files.h, SetCopySourceCheck): its bytes are hashed as the compare reads
// them (on a second thread, HashBeside.h), and the file is Same only when
// they are the ones that were checked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "HashBeside.h"
#include "platform/Files.h"

namespace platform {

class CheckedCompare {
public:
    CheckedCompare(const std::string& source, std::size_t chunk) : expected(CheckedSource(source)) {
        if (expected.kind == ExpectedSource::Kind::Expected)
            hash.emplace(chunk, expected.size);
    }
    // Not among the checked sources: never Same (its copy then fails).
    bool Refused() const { return expected.kind == ExpectedSource::Kind::Unlisted; }
    // Where the source's next `chunk` bytes are read to: `own` when they are
    // not hashed.
    char* Buffer(char* own) { return hash ? hash->Buffer() : own; }
    // The `count` bytes read into the last Buffer(); they stay as read.
    void Read(std::size_t count) {
        if (hash)
            hash->Hand(count);
    }
    // At the end of the source: whether what was read is what was checked.
    bool Matches() { return !hash || (hash->Size() == expected.size && hash->Finish() == expected.digest); }

private:
    ExpectedSource expected;
    std::optional<HashBeside> hash; // only for a source with an expected digest
};

} // namespace platform
