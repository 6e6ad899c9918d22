// Batches of durable copies on Windows. Copies are not deferred here: each
// copy makes its own data durable before it replaces the destination (the
// copy's code in Files.cpp), so a batch has nothing left to do at its Commit.
#include "platform/Files.h"

namespace platform {

struct DurableBatch::Impl {};

DurableBatch::DurableBatch(std::size_t) : impl(std::make_unique<Impl>()) {}

DurableBatch::~DurableBatch() = default;

bool DurableBatch::Commit() {
    return true;
}

} // namespace platform
