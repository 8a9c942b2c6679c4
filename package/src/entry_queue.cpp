/*
 * Passes items between threads under one mutex: Push waits for room, Front and PopFront wait for
 * an item. Used buffers come back through free_, so their capacity serves again.
 */
#include "entry_queue.hpp"

namespace bs::package {

namespace {
constexpr std::size_t MaxFreeBuffers = 8;
}

bool EntryQueue::Push(EntryItem item) {
    std::unique_lock lock(mutex_);
    // Testing closed_ here lets Close release a producer waiting on a full queue.
    notFull_.wait(lock, [&] { return closed_ || items_.size() < capacity_; });
    if (closed_) {
        return false;
    }
    items_.push_back(std::move(item));
    notEmpty_.notify_one();
    return true;
}

std::vector<std::byte> EntryQueue::TakeBuffer(std::size_t size) {
    std::vector<std::byte> buffer;
    {
        std::lock_guard lock(mutex_);
        if (!free_.empty()) {
            buffer = std::move(free_.back());
            free_.pop_back();
        }
    }
    buffer.resize(size);
    return buffer;
}

EntryItem& EntryQueue::Front() {
    std::unique_lock lock(mutex_);
    notEmpty_.wait(lock, [&] { return !items_.empty(); });
    // The reference outlives the lock: push_back on a deque leaves it valid, so it holds until
    // PopFront or Close.
    return items_.front();
}

EntryItem EntryQueue::PopFront() {
    std::unique_lock lock(mutex_);
    notEmpty_.wait(lock, [&] { return !items_.empty(); });
    EntryItem item = std::move(items_.front());
    items_.pop_front();
    notFull_.notify_one();
    return item;
}

void EntryQueue::GiveBuffer(std::vector<std::byte> buffer) {
    if (buffer.capacity() == 0) {
        return;
    }
    std::lock_guard lock(mutex_);
    if (free_.size() < MaxFreeBuffers) {
        free_.push_back(std::move(buffer));
    }
}

void EntryQueue::Close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    // With the items gone and Push refusing more, a later Front or PopFront would wait forever.
    items_.clear();
    notFull_.notify_all();
}

} // namespace bs::package
