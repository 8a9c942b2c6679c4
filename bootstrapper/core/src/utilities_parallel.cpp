/*
 * Runs an indexed loop on the calling thread plus helper threads, all drawing from one shared
 * counter. The helpers are joined before the caller looks at the recorded error or the cancelled
 * flag.
 */
#include "utilities_parallel.hpp"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "common/errors.hpp"

namespace bs::core::detail {
namespace {

struct LoopState {
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::atomic<bool> cancelled{false};
    std::mutex errorLock;
    std::exception_ptr firstError;
};

void RunWorker(LoopState& state, std::size_t count, const std::stop_token& stop,
               const std::function<void(std::size_t)>& body) {
    while (true) {
        // Tested before the stop token, so a stop that comes after the last index was handed out
        // is not reported as a cancellation.
        if (state.failed.load() || state.next.load() >= count) {
            return;
        }
        if (stop.stop_requested()) {
            state.cancelled.store(true);
            return;
        }
        const std::size_t index = state.next.fetch_add(1);
        // Two workers can pass the test above with `next` at count - 1; one gets that index, the
        // other gets count and must leave.
        if (index >= count) {
            return;
        }
        try {
            body(index);
        } catch (...) {
            const std::lock_guard lock(state.errorLock);
            if (!state.firstError) {
                state.firstError = std::current_exception();
            }
            state.failed.store(true);
        }
    }
}

} // namespace

std::size_t LogicalProcessorCount() noexcept {
    return std::max<std::size_t>(1, std::thread::hardware_concurrency());
}

void ParallelForEachIndex(std::size_t count, std::stop_token stop,
                          const std::function<void(std::size_t)>& body) {
    LoopState state;
    const std::size_t workers = std::min(count, LogicalProcessorCount());
    if (workers > 0) {
        std::vector<std::jthread> helpers;
        // The caller is a worker too. Leaving this block joins the helpers, so `state` outlives
        // them and `firstError` needs no lock below.
        helpers.reserve(workers - 1);
        for (std::size_t i = 1; i < workers; ++i) {
            helpers.emplace_back([&] { RunWorker(state, count, stop, body); });
        }
        RunWorker(state, count, stop, body);
    }
    if (state.firstError) {
        std::rethrow_exception(state.firstError);
    }
    // With count 0 no worker ran to notice the stop.
    if (state.cancelled.load() || (count == 0 && stop.stop_requested())) {
        throw CancelledError();
    }
}

} // namespace bs::core::detail
