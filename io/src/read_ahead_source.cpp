/*
 * A producer thread fills blocks from the inner source and queues them; the reader takes them in
 * order and returns spent buffers for reuse. The mutex guards the queue, the free list and the
 * closed flag, while the current block, its offset and the ended flag belong to the reader alone.
 * The stream closes with a block that holds no data, only the end mark and perhaps an error.
 */
#include "io/read_ahead_source.hpp"

#include <algorithm>

#include "common/errors.hpp"

namespace bs::io {
// The thread starts inside the initializer list, so thread_ must stay the last member declared:
// Produce uses the mutex, queue and depth at once.
ReadAheadSource::ReadAheadSource(std::unique_ptr<ByteSource> inner, std::stop_token token, ReadAheadDepth depth)
    : inner_(std::move(inner)), depth_(depth),
      thread_([this, token](std::stop_token own) { Produce(token, own); }) {}

// Setting the flag under the mutex keeps a waiting Push from missing it. The stop request is seen
// only between blocks, so the join may wait for the inner source to finish the current one.
ReadAheadSource::~ReadAheadSource() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    changed_.notify_all();
    thread_.request_stop();
    thread_.join();
}

bool ReadAheadSource::Push(Block block) {
    std::unique_lock lock(mutex_);
    // At the default depth up to five buffers exist: three queued, one with the producer and one
    // with the reader.
    changed_.wait(lock, [&] { return closed_ || blocks_.size() < depth_.MaxBlocks; });
    if (closed_) {
        return false;
    }
    blocks_.push_back(std::move(block));
    changed_.notify_all();
    return true;
}

// With 1 MiB blocks, an inner source of 2.5 MiB gives two full blocks, one of 0.5 MiB, then the
// end block. If it fails 100 bytes into a block, those 100 bytes are queued first and the end
// block carries the error.
void ReadAheadSource::Produce(const std::stop_token& caller, const std::stop_token& own) {
    Block last;
    last.Last = true;
    while (!last.Failure) {
        std::vector<std::byte> buffer;
        {
            std::lock_guard lock(mutex_);
            if (!free_.empty()) {
                buffer = std::move(free_.back());
                free_.pop_back();
            }
        }
        buffer.resize(depth_.BlockSize);
        std::size_t filled = 0;
        try {
            if (caller.stop_requested() || own.stop_requested()) {
                throw CancelledError();
            }
            while (filled < buffer.size()) {
                const std::size_t n = inner_->Read(std::span(buffer).subspan(filled));
                if (n == 0) {
                    break;
                }
                filled += n;
            }
        } catch (...) {
            last.Failure = std::current_exception(); // after the bytes read before it
        }
        if (filled == 0) {
            break;
        }
        buffer.resize(filled);
        if (!Push({std::move(buffer), nullptr, false})) {
            return;
        }
    }
    Push(std::move(last));
}

std::span<const std::byte> ReadAheadSource::NextBlock() {
    if (ended_) {
        if (current_.Failure) {
            std::rethrow_exception(current_.Failure);
        }
        return {};
    }
    std::unique_lock lock(mutex_);
    // This recycles the buffer behind the span lent earlier, which is why that span ends with this
    // call. Before the first block there is no buffer to give back.
    if (current_.Data.capacity() != 0) {
        free_.push_back(std::move(current_.Data));
    }
    changed_.wait(lock, [&] { return !blocks_.empty(); });
    current_ = std::move(blocks_.front());
    blocks_.pop_front();
    changed_.notify_all();
    lock.unlock();
    offset_ = 0;
    if (current_.Last) {
        ended_ = true;
        if (current_.Failure) {
            // The failure stays in current_, so later calls throw it again instead of waiting on a
            // queue that nobody fills.
            std::rethrow_exception(current_.Failure);
        }
        return {};
    }
    return current_.Data;
}

bool ReadAheadSource::Refill() {
    return (offset_ < current_.Data.size() && !current_.Last) || !NextBlock().empty();
}

std::span<const std::byte> ReadAheadSource::ReadSome(std::span<std::byte> /*scratch*/) {
    if (!Refill()) {
        return {};
    }
    const std::span<const std::byte> rest = std::span<const std::byte>(current_.Data).subspan(offset_);
    // The block counts as used up, but its bytes stay in place until the next call fetches
    // another.
    offset_ = current_.Data.size();
    return rest;
}

std::size_t ReadAheadSource::Read(std::span<std::byte> buffer) {
    if (!Refill()) {
        return 0;
    }
    const std::size_t n = std::min(buffer.size(), current_.Data.size() - offset_);
    std::copy_n(current_.Data.begin() + static_cast<std::ptrdiff_t>(offset_), n, buffer.begin());
    offset_ += n;
    return n;
}

} // namespace bs::io
