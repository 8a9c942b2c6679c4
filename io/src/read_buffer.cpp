/*
 * Recycles 4096-byte-aligned read buffers through one process-wide free list: constructing a
 * PooledReadBuffer takes one, destroying it gives it back.
 */
#include "io/read_buffer.hpp"

#include <mutex>
#include <new>
#include <vector>

namespace bs::io {
namespace {

constexpr std::align_val_t kAlignment{4096};
// More buffers than hashing threads ever run at once; a surplus is freed instead of kept.
constexpr std::size_t kKeptAtMost = 64;

class Pool final {
public:
    Pool() { free_.reserve(kKeptAtMost); }  // giving back never allocates
    ~Pool() {
        for (std::byte* bytes : free_) ::operator delete(bytes, kAlignment);
    }

    std::byte* Take() {
        {
            const std::lock_guard lock(mutex_);
            if (!free_.empty()) {
                // Last in, first out; the buffer still holds the bytes of its previous use.
                std::byte* bytes = free_.back();
                free_.pop_back();
                return bytes;
            }
        }
        // Reached with the mutex released, so a slow allocation does not hold up other threads.
        return static_cast<std::byte*>(::operator new(PooledReadBuffer::kSize, kAlignment));
    }

    void Give(std::byte* bytes) noexcept {
        {
            const std::lock_guard lock(mutex_);
            if (free_.size() < kKeptAtMost) {
                free_.push_back(bytes);
                return;
            }
        }
        ::operator delete(bytes, kAlignment);
    }

private:
    std::mutex mutex_;
    std::vector<std::byte*> free_;
};

Pool& SharedPool() {
    // Built on first use, inside the first buffer's constructor, so it outlives even buffers with
    // static storage.
    static Pool pool;
    return pool;
}

} // namespace

PooledReadBuffer::PooledReadBuffer() : bytes_(SharedPool().Take()) {}

PooledReadBuffer::~PooledReadBuffer() { SharedPool().Give(bytes_); }

} // namespace bs::io
