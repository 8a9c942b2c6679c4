#pragma once
// Runs the source below it (for example file, decryption, Brotli) on a thread of its own, a
// bounded number of blocks ahead of the reader, so decoding never waits for the reader's work.
// One reader thread only. An error of the inner source, even one met past the point the reader
// will ever ask for, reaches the reader only when it asks for the bytes after the blocks read
// before the error. Destruction stops and joins the thread.
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <span>
#include <stop_token>
#include <thread>
#include <vector>

#include "io/byte_source.hpp"

namespace bs::io {

// How far ahead the thread may run: at most `MaxBlocks` blocks of `BlockSize` bytes wait for the
// reader. Large blocks keep the hand-overs rare; a decoder fills them in long uninterrupted runs.
struct ReadAheadDepth {
    std::size_t BlockSize = 1u << 20;
    std::size_t MaxBlocks = 3;
};

class ReadAheadSource final : public ByteSource {
public:
    ReadAheadSource(std::unique_ptr<ByteSource> inner, std::stop_token token, ReadAheadDepth depth = {});
    ~ReadAheadSource() override;
    ReadAheadSource(const ReadAheadSource&) = delete;
    ReadAheadSource& operator=(const ReadAheadSource&) = delete;

    // The next block, valid until the next call; empty at the end. Throws the inner source's
    // error, or bs::CancelledError once the token is triggered.
    std::span<const std::byte> NextBlock();
    std::size_t Read(std::span<std::byte> buffer) override;
    // Lends the rest of the current block (or the whole next one) without copying.
    std::span<const std::byte> ReadSome(std::span<std::byte> scratch) override;

private:
    struct Block {
        std::vector<std::byte> Data;
        std::exception_ptr Failure; // set on the last block when the inner source failed
        bool Last = false;
    };
    void Produce(const std::stop_token& caller, const std::stop_token& own);
    bool Push(Block block);
    // True when the current block has bytes left, after fetching the next one where it had none.
    bool Refill();

    std::unique_ptr<ByteSource> inner_;
    const ReadAheadDepth depth_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Block> blocks_;
    std::vector<std::vector<std::byte>> free_;
    Block current_;
    std::size_t offset_ = 0;
    bool closed_ = false;
    bool ended_ = false;
    std::jthread thread_;
};

} // namespace bs::io
