// The pooled read buffer: leases held at once never share bytes, a returned buffer is lent again,
// and every buffer is whole and page-aligned, on any number of threads.
#include "io/read_buffer.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace bs::io {
namespace {

// Judges leases only by the span Bytes() gives: its address shows sharing or reuse, its size and
// alignment show wholeness. A lease lasts as long as its object, so scopes and owners decide when
// a buffer goes back. The threaded test writes marks through its leases and reads the damage
// counts after joining.
bool PageAligned(std::span<std::byte> bytes) { return reinterpret_cast<std::uintptr_t>(bytes.data()) % 4096 == 0; }

TEST(PooledReadBuffer, LeasesHeldAtOnceAreDistinctWholeAndAligned) {
    // Keeps every lease alive until the end; a lease destroyed inside the loop could give its
    // address to the next one and shrink the set.
    std::vector<std::unique_ptr<PooledReadBuffer>> held;
    std::set<std::byte*> starts;
    for (int i = 0; i < 10; ++i) {
        held.push_back(std::make_unique<PooledReadBuffer>());
        const auto bytes = held.back()->Bytes();
        EXPECT_EQ(bytes.size(), PooledReadBuffer::kSize);
        EXPECT_TRUE(PageAligned(bytes));
        bytes.front() = std::byte{1};
        bytes.back() = std::byte{2};
        starts.insert(bytes.data());
    }
    EXPECT_EQ(starts.size(), held.size());
}

TEST(PooledReadBuffer, AReturnedBufferIsLentAgain) {
    std::byte* first = nullptr;
    {
        const PooledReadBuffer lease;
        first = lease.Bytes().data();
    }
    const PooledReadBuffer again;
    // With other buffers free as well, this holds only if the one just returned is chosen.
    EXPECT_EQ(again.Bytes().data(), first);
}

TEST(PooledReadBuffer, ThreadsWriteTheirOwnLeasesUndisturbed) {
    std::vector<std::thread> threads;
    // One slot per thread, sized before the threads start, so the counts need no lock.
    std::vector<int> damaged(8, 0);
    for (std::size_t t = 0; t < damaged.size(); ++t) {
        threads.emplace_back([&damaged, t] {
            for (int round = 0; round < 50; ++round) {
                const PooledReadBuffer lease;
                const auto bytes = lease.Bytes();
                // Marks run from 1 to 8, so each thread's differs from the others' and from zeroed
                // memory.
                const auto mark = static_cast<std::byte>(t + 1);
                for (std::size_t i = 0; i < bytes.size(); i += 512) bytes[i] = mark;
                // Gives other threads a chance to overwrite a wrongly shared buffer before the
                // check.
                std::this_thread::yield();
                for (std::size_t i = 0; i < bytes.size(); i += 512) damaged[t] += bytes[i] != mark;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(damaged, std::vector<int>(damaged.size(), 0));
}

} // namespace
} // namespace bs::io
