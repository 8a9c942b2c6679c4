#pragma once
// Writes the entries of one unpacking on a thread of its own, in the order they are handed over,
// fed through a bounded queue, so decoding never waits for the file system. The folder creation
// and the per-entry write rules run on that thread exactly as they would in a sequential loop.
// One feeding thread only. An error of either side reaches the feeder in archive order: the
// writer stops at the first entry that fails, and a failure handed over by the feeder is raised
// only after every entry before it is written. Destruction stops and joins the thread.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <filesystem>
#include <mutex>
#include <span>
#include <stop_token>
#include <thread>
#include <vector>

#include "entry_target.hpp"
#include "folders.hpp"
#include "package/tar_reader.hpp"

namespace bs::package {

class WriterThread final {
public:
    // Entries land below `root` (absolute), by the rules CreateFolderBelow and WriteEntry enforce.
    WriterThread(std::filesystem::path root, std::stop_token token);
    ~WriterThread();
    WriterThread(const WriterThread&) = delete;
    WriterThread& operator=(const WriterThread&) = delete;

    // Hands over the next entry, then its data chunk by chunk, then its end. Each call waits while
    // the queue is full, and throws the writer's error once it has failed.
    void Begin(const TarEntryHeader& header, const EntryTarget& target);
    void Data(std::span<const std::byte> chunk);
    void End();
    // Waits until every entry handed over is written. Throws the first error in archive order:
    // the writer's, or else `failure` (the feeder's own error, when not null).
    void Finish(std::exception_ptr failure = nullptr);

private:
    enum class Kind { Begin, Data, End, Failure, Finish };
    struct Item {
        Kind What = Kind::End;
        TarEntryHeader Header;
        EntryTarget Target;
        std::vector<std::byte> Bytes;
        std::exception_ptr Failure;
    };

    void Push(Item item);
    Item Pop();
    void Recycle(std::vector<std::byte> buffer);
    void Run();
    void WriteOne(const Item& begin);

    FolderMaker folders_; // used by the writer thread only
    std::stop_token token_;
    std::mutex mutex_;
    std::condition_variable itemsReady_; // the writer waits here for items
    std::condition_variable roomReady_;  // the feeder waits here for room, or for the end
    bool writerWaiting_ = false;
    bool feederWaiting_ = false;
    std::deque<Item> queue_;
    std::vector<std::vector<std::byte>> free_;
    std::size_t queuedBytes_ = 0;
    std::exception_ptr error_; // the writer's first error; it stops there
    bool done_ = false;        // the writer has ended, written everything or failed
    bool closing_ = false;
    std::vector<std::byte> current_; // the chunk being written, owned by the writer thread
    std::jthread thread_;
};

} // namespace bs::package
