/*
 * Checks a parallel loop that hands out indexes to bodies running on several threads. The tests
 * cover its limits: how many bodies run at once, what happens after a body throws, and how a stop
 * request ends the loop. Counters shared between the bodies are atomic and are judged after the
 * call returns, which relies on the loop waiting for its running bodies.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "../../bootstrapper/core/src/utilities_parallel.hpp"
#include "common/errors.hpp"

namespace bs::core::detail {
namespace {

TEST(ParallelForEachIndex, RunsEveryIndexOnceWithAtMostOneBodyPerProcessor) {
    // With 8 processors this is 517 indexes, far more than can run at once, so threads must come
    // back for more work.
    const std::size_t count = 64 * LogicalProcessorCount() + 5;
    std::vector<std::atomic<int>> runs(count);
    std::atomic<int> inFlight{0};
    std::atomic<int> peak{0};
    ParallelForEachIndex(count, {}, [&](std::size_t i) {
        const int now = ++inFlight;
        int seen = peak.load();
        // Raises the peak to `now` without a lock. A failed exchange reloads `seen`, so the loop
        // ends once the stored peak is at least `now`.
        while (now > seen && !peak.compare_exchange_weak(seen, now)) {}
        std::this_thread::yield();
        ++runs[i];
        --inFlight;
    });
    for (const auto& r : runs) EXPECT_EQ(r.load(), 1);
    EXPECT_LE(peak.load(), static_cast<int>(LogicalProcessorCount()));
}

TEST(ParallelForEachIndex, StopsHandingOutAfterAFailure) {
    std::atomic<int> started{0};
    EXPECT_THAT([&] {
        ParallelForEachIndex(10000, {}, [&](std::size_t i) {
            ++started;
            throw std::runtime_error("failed " + std::to_string(i));
        });
    }, ::testing::ThrowsMessage<std::runtime_error>(::testing::StartsWith("failed ")));
    // Every body throws, so no thread should start a second one: at most 8 of the 10000 start on 8
    // processors.
    EXPECT_LE(started.load(), static_cast<int>(LogicalProcessorCount()));
}

TEST(ParallelForEachIndex, ReportsTheFirstErrorAfterRunningBodiesEnd) {
    std::atomic<bool> slowFinished{false};
    std::atomic<bool> failed{false};
    EXPECT_THROW(ParallelForEachIndex(2, {}, [&](std::size_t i) {
                     // Index 0 stays busy until index 1 has failed, so the error arises while
                     // another body is running. With one processor the wait is skipped, since
                     // index 1 might never start beside it.
                     if (i == 0) {
                         while (LogicalProcessorCount() > 1 && !failed.load()) std::this_thread::yield();
                         slowFinished = true;
                         return;
                     }
                     failed = true;
                     throw InvalidDataError("second");
                 }),
                 InvalidDataError);
    EXPECT_TRUE(slowFinished.load());
}

TEST(ParallelForEachIndex, StopRequestEndsTheLoopAsCancelled) {
    std::stop_source stop;
    std::atomic<int> started{0};
    EXPECT_THROW(ParallelForEachIndex(100000, stop.get_token(), [&](std::size_t) {
                     if (++started == 3) stop.request_stop();
                 }),
                 CancelledError);
    // The third body requests the stop, so later indexes must be left out. Bodies already running
    // may still raise the count above 3.
    EXPECT_LT(started.load(), 100000);
    EXPECT_NO_THROW(ParallelForEachIndex(0, {}, [](std::size_t) { FAIL(); }));
}

} // namespace
} // namespace bs::core::detail
