/*
 * Writes archive entries on a thread of its own, fed through a bounded queue. The feeder calls
 * Begin, Data and End for an entry and Finish once at the end; the thread pops these items in
 * order and pulls an entry's data as it writes. One mutex guards the queue, the spare buffers and
 * the flags, with one condition variable for each side. A write error ends the thread and reaches
 * the feeder at its next push or in Finish.
 */
#include "writer_thread.hpp"

#include "common/errors.hpp"
#include "entry_writer.hpp"

namespace bs::package {
namespace {

constexpr std::size_t MaxQueuedBytes = 4u << 20;
constexpr std::size_t MaxItems = 1024;
// The writer is woken for a batch of items, not for each, so small files do not cost a wake-up each.
constexpr std::size_t WakeItems = 32;
constexpr std::size_t WakeBytes = 1u << 20;
// Chunks at least this large travel in reused buffers; smaller ones in buffers of their own size.
constexpr std::size_t ReusedChunk = 64u << 10;
constexpr std::size_t MaxFreeBuffers = 8;
// Longer chunks travel in pieces of this size, so no buffer grows beyond it.
constexpr std::size_t MaxPiece = 256u << 10;

} // namespace

// The thread may enter Run before this constructor returns, so thread_ has to be declared after
// the members that Run uses.
WriterThread::WriterThread(std::filesystem::path root, std::stop_token token)
    : folders_(std::move(root)), token_(std::move(token)), thread_([this] { Run(); }) {}

WriterThread::~WriterThread() {
    {
        // Closing outranks queued items: Pop throws even if some remain, so unfinished work is
        // dropped. After Finish the thread has already left its loop and the join is brief.
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    itemsReady_.notify_all();
    thread_.join();
}

void WriterThread::Push(Item item) {
    std::unique_lock lock(mutex_);
    // Capacity is counted, not size, because that is the memory held; Pop subtracts the same
    // figure.
    const std::size_t bytes = item.Bytes.capacity();
    const auto room = [&] {
        // An empty queue takes an item of any size, or an oversized one would wait for ever. done_
        // ends the wait when nobody is left to make room.
        return done_ || queue_.empty() || (queue_.size() < MaxItems && queuedBytes_ + bytes <= MaxQueuedBytes);
    };
    if (!room()) {
        itemsReady_.notify_one(); // a full queue is always worth the writer's attention
        feederWaiting_ = true;
        roomReady_.wait(lock, room);
        feederWaiting_ = false;
    }
    if (done_) {
        const std::exception_ptr error = error_;
        lock.unlock();
        if (error) {
            std::rethrow_exception(error);
        }
        throw InvalidOperationError("The writer has already finished.");
    }
    // Nothing may follow these items, so they cannot wait for a batch to fill up.
    const bool urgent = item.What == Kind::Failure || item.What == Kind::Finish;
    queue_.push_back(std::move(item));
    queuedBytes_ += bytes;
    if (writerWaiting_ && (urgent || queue_.size() >= WakeItems || queuedBytes_ >= WakeBytes)) {
        itemsReady_.notify_one();
    }
}

WriterThread::Item WriterThread::Pop() {
    std::unique_lock lock(mutex_);
    if (queue_.empty() && !closing_) {
        // The writer is about to sleep, so a feeder still waiting for room must be woken first, or
        // both would sleep.
        if (feederWaiting_) {
            roomReady_.notify_one();
        }
        writerWaiting_ = true;
        itemsReady_.wait(lock, [&] { return closing_ || !queue_.empty(); });
        writerWaiting_ = false;
    }
    if (closing_) {
        throw CancelledError();
    }
    Item item = std::move(queue_.front());
    queue_.pop_front();
    queuedBytes_ -= item.Bytes.capacity();
    // Waking the feeder only at half full, 2 MiB and 512 items, lets it refill in bulk instead of
    // trading one wake-up per item.
    if (feederWaiting_ && queuedBytes_ <= MaxQueuedBytes / 2 && queue_.size() <= MaxItems / 2) {
        roomReady_.notify_one();
    }
    return item;
}

void WriterThread::Recycle(std::vector<std::byte> buffer) {
    if (buffer.capacity() < ReusedChunk) {
        return;
    }
    std::lock_guard lock(mutex_);
    if (free_.size() < MaxFreeBuffers) {
        free_.push_back(std::move(buffer));
    }
}

void WriterThread::Begin(const TarEntryHeader& header, const EntryTarget& target) {
    Push({Kind::Begin, header, target, {}, nullptr});
}

void WriterThread::Data(std::span<const std::byte> chunk) {
    // A 600 KiB chunk goes out as 256, 256 and 88 KiB; one of exactly 256 KiB is not split.
    while (chunk.size() > MaxPiece) {
        Data(chunk.first(MaxPiece));
        chunk = chunk.subspan(MaxPiece);
    }
    std::vector<std::byte> buffer;
    if (chunk.size() >= ReusedChunk) {
        std::lock_guard lock(mutex_);
        if (!free_.empty()) {
            buffer = std::move(free_.back());
            free_.pop_back();
        }
    }
    // The bytes are copied, outside the lock, so the caller may reuse its chunk as soon as this
    // returns.
    buffer.assign(chunk.begin(), chunk.end());
    Push({Kind::Data, {}, {}, std::move(buffer), nullptr});
}

void WriterThread::End() { Push({Kind::End, {}, {}, {}, nullptr}); }

void WriterThread::Finish(std::exception_ptr failure) {
    if (failure) {
        Push({Kind::Failure, {}, {}, {}, failure});
    }
    // After a failure the writer may already have stopped; this push then throws the stored error
    // itself, the same one the wait below would deliver.
    Push({Kind::Finish, {}, {}, {}, nullptr});
    std::unique_lock lock(mutex_);
    itemsReady_.notify_one();
    feederWaiting_ = true;
    roomReady_.wait(lock, [&] { return done_; });
    feederWaiting_ = false;
    if (error_) {
        std::rethrow_exception(error_);
    }
}

void WriterThread::WriteOne(const Item& begin) {
    bool ended = false;
    // The returned span points into current_ and is valid until the next pull, which recycles that
    // buffer.
    const DataPull pull = [&]() -> std::span<const std::byte> {
        Recycle(std::move(current_));
        current_ = {};
        Item next = Pop();
        if (next.What == Kind::Data) {
            current_ = std::move(next.Bytes);
            return current_;
        }
        if (next.What == Kind::Failure) {
            std::rethrow_exception(next.Failure);
        }
        ended = true;
        return {};
    };
    if (folders_.CreateBelow(begin.Target.Parent)) {
        WriteEntry(begin.Header, begin.Target, pull, token_);
    }
    // The flag matters: once the end was pulled, another pull would swallow the next entry's
    // Begin.
    while (!ended) {
        pull(); // the rest of an entry that was not written, or its end
    }
}

void WriterThread::Run() {
    std::exception_ptr error;
    try {
        for (;;) {
            Item item = Pop();
            if (item.What == Kind::Begin) {
                WriteOne(item);
            } else if (item.What == Kind::Failure) {
                std::rethrow_exception(item.Failure);
            } else if (item.What == Kind::Finish) {
                break;
            }
        }
    } catch (...) {
        // Stored because an exception leaving a thread's function would terminate the process.
        error = std::current_exception();
    }
    // Error and flag change under one lock, so whoever sees done_ also sees the final error_.
    std::lock_guard lock(mutex_);
    error_ = error;
    done_ = true;
    roomReady_.notify_all();
}

} // namespace bs::package
