#pragma once
// The bytes handed to libarchive, by their offset in the tar stream: the current block, where
// they lie, and of the blocks before it the part from a chosen offset on, copied at each
// hand-over. Lets the reader read again the header run libarchive has just consumed, which can
// begin in an earlier block. Used by one thread at a time.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace bs::package {

class HandedBytes final {
public:
    // Before the current block is given up: keeps its bytes (and those already kept) from
    // `keepFrom` on; earlier bytes are dropped.
    void KeepFrom(std::uint64_t keepFrom);
    // `block` becomes the current block, valid until the next KeepFrom call.
    void Hand(std::span<const std::byte> block);

    // The bytes [begin, end) in one piece (copied when they cross into the current block from
    // the kept ones), valid until the next call; empty when they are not all held.
    std::span<const std::byte> Range(std::uint64_t begin, std::uint64_t end);

    std::span<const std::byte> Block() const noexcept { return block_; }
    std::uint64_t BlockStart() const noexcept { return blockStart_; }
    std::uint64_t Delivered() const noexcept { return blockStart_ + block_.size(); }

private:
    std::vector<std::byte> kept_; // the bytes [keptStart_, blockStart_)
    std::uint64_t keptStart_ = 0;
    std::span<const std::byte> block_;
    std::uint64_t blockStart_ = 0;
    std::vector<std::byte> joined_;
};

} // namespace bs::package
