#pragma once
// One entry's data held in memory in chunks (no reallocation, no copy of the whole), readable
// from its start as often as needed.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "package/byte_source.hpp"
#include "package/tar_reader.hpp"

namespace bs::package {

class MemoryEntry final {
public:
    // Largest entry the update holds; a larger one is refused with bs::InvalidDataError.
    static constexpr std::uint64_t MaxSize = std::uint64_t{4} << 30;

    // Reads the current entry's data from `reader`; grows only as data actually arrives.
    void Load(TarReader& reader, const TarEntryHeader& header);
    std::uint64_t Size() const noexcept { return size_; }
    // BLAKE3-256 of the data, straight from the chunks.
    std::array<std::uint8_t, 32> Digest() const;

    // A reader of the data from its start; valid while this object lives and is not reloaded.
    class Reader final : public ByteSource {
    public:
        explicit Reader(const MemoryEntry& entry) : entry_(entry) {}
        std::size_t Read(std::span<std::byte> buffer) override;
        std::span<const std::byte> NextChunk();

    private:
        const MemoryEntry& entry_;
        std::size_t chunk_ = 0;
        std::size_t offset_ = 0;
    };

private:
    std::vector<std::vector<std::byte>> chunks_; // the first `used_` hold data; the rest are kept for reuse
    std::size_t used_ = 0;
    std::uint64_t size_ = 0;
};

} // namespace bs::package
