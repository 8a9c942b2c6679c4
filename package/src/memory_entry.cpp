/*
 * Copies an entry's data into a list of chunk buffers that later entries fill again. Load sets
 * used_ to the number of chunks that count, and Digest and Reader stop there, since buffers beyond
 * it may hold bytes of an earlier entry. A Reader keeps only a position, so several can read the
 * same entry independently.
 */
#include "memory_entry.hpp"

#include <algorithm>
#include <new>

#include <blake3.h>

#include "common/errors.hpp"

namespace bs::package {
namespace {

InvalidDataError TooLargeToCompare(const TarEntryHeader& header) {
    return InvalidDataError("The entry '" + header.Name + "' is too large to be compared in memory (" +
                            std::to_string(header.Size) + " bytes).");
}

} // namespace

void MemoryEntry::Load(TarReader& reader, const TarEntryHeader& header) {
    used_ = 0;
    size_ = 0;
    // The second limit matters where size_t has 32 bits: there it refuses entries from 2 GiB on,
    // well before MaxSize.
    if (header.Size > MaxSize || header.Size > SIZE_MAX / 2) {
        throw TooLargeToCompare(header);
    }
    try {
        // Buffers of earlier entries are reused, so memory is touched once for the largest entry.
        for (std::span<const std::byte> chunk = reader.ReadData(); !chunk.empty(); chunk = reader.ReadData()) {
            if (used_ == chunks_.size()) {
                chunks_.emplace_back();
            }
            chunks_[used_].assign(chunk.begin(), chunk.end());
            ++used_;
            size_ += chunk.size();
        }
    } catch (const std::bad_alloc&) {
        // Releases the buffers before the exception is built, as its message needs memory too.
        chunks_.clear();
        used_ = 0;
        throw TooLargeToCompare(header);
    }
}

std::array<std::uint8_t, 32> MemoryEntry::Digest() const {
    blake3_hasher hasher;
    blake3_hasher_init(&hasher);
    for (std::size_t i = 0; i < used_; ++i) {
        // BLAKE3 does not depend on how the input is split, so this equals the digest of the data
        // in one piece.
        blake3_hasher_update(&hasher, chunks_[i].data(), chunks_[i].size());
    }
    std::array<std::uint8_t, 32> digest{};
    blake3_hasher_finalize(&hasher, digest.data(), digest.size());
    return digest;
}

std::span<const std::byte> MemoryEntry::Reader::NextChunk() {
    if (chunk_ >= entry_.used_) {
        return {};
    }
    // After a partial Read this is only the rest of the chunk. It is never empty, because Load
    // stores no empty chunk, so an empty span means the end.
    std::span<const std::byte> rest = std::span<const std::byte>(entry_.chunks_[chunk_]).subspan(offset_);
    ++chunk_;
    offset_ = 0;
    return rest;
}

std::size_t MemoryEntry::Reader::Read(std::span<std::byte> buffer) {
    std::size_t done = 0;
    // With chunks of 5 and 3 bytes, a 6-byte buffer takes 5 and then 1, leaving offset_ at 1 in
    // the second chunk; the next call gives 2 bytes, the one after it 0.
    while (done < buffer.size() && chunk_ < entry_.used_) {
        const auto& chunk = entry_.chunks_[chunk_];
        const std::size_t n = std::min(buffer.size() - done, chunk.size() - offset_);
        std::copy_n(chunk.begin() + static_cast<std::ptrdiff_t>(offset_), n, buffer.begin() + static_cast<std::ptrdiff_t>(done));
        done += n;
        offset_ += n;
        if (offset_ == chunk.size()) {
            ++chunk_;
            offset_ = 0;
        }
    }
    return done;
}

} // namespace bs::package
