// What CompareFiles does with a source that this thread's copy check lists
// (Files.h, SetCopySourceCheck): its bytes are hashed as the compare reads
// them, and the file is Same only when they are the ones that were checked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/Crypto.h"
#include "platform/Files.h"

namespace platform {

class CheckedCompare {
public:
    explicit CheckedCompare(const std::string& source) : expected(CheckedSource(source)) {
        if (expected.kind == ExpectedSource::Kind::Expected)
            digest.emplace();
    }
    // Not among the checked sources: never Same (its copy then fails).
    bool Refused() const { return expected.kind == ExpectedSource::Kind::Unlisted; }
    void Read(const char* data, std::size_t count) {
        if (digest) {
            digest->Update(data, count);
            size += count;
        }
    }
    // At the end of the source: whether what was read is what was checked.
    bool Matches() { return !digest || (size == expected.size && digest->Finish() == expected.digest); }

private:
    ExpectedSource expected;
    std::optional<Sha256> digest; // only for a source with an expected digest
    std::uint64_t size = 0;
};

} // namespace platform
