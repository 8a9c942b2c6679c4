#pragma once
// A bounded parallel loop over the indexes 0..count-1.
#include <cstddef>
#include <functional>
#include <stop_token>

namespace bs::core::detail {

// Runs `body(i)` for every index, at most one per logical processor at a time (the caller's thread
// is one of the workers). Indexes are handed out in ascending order from one shared counter; a
// worker that finishes takes the next one. Before each hand-out the loop stops when `stop` is
// requested or a body has thrown; bodies in progress run to their end. Then rethrows the first
// error recorded, or throws bs::CancelledError when stopped.
void ParallelForEachIndex(std::size_t count, std::stop_token stop,
                          const std::function<void(std::size_t)>& body);

// The number of logical processors, at least 1.
std::size_t LogicalProcessorCount() noexcept;

} // namespace bs::core::detail
