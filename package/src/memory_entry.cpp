#include "memory_entry.hpp"

#include <algorithm>
#include <new>

#include "common/errors.hpp"

namespace bs::package {

void MemoryEntry::Load(TarReader& reader, const TarEntryHeader& header) {
    chunks_.clear();
    size_ = 0;
    if (header.Size > MaxSize || header.Size > SIZE_MAX / 2) {
        throw InvalidDataError("The entry '" + header.Name + "' is too large to be compared in memory (" +
                               std::to_string(header.Size) + " bytes).");
    }
    try {
        for (std::span<const std::byte> chunk = reader.ReadData(); !chunk.empty(); chunk = reader.ReadData()) {
            chunks_.emplace_back(chunk.begin(), chunk.end());
            size_ += chunk.size();
        }
    } catch (const std::bad_alloc&) {
        chunks_.clear();
        throw InvalidDataError("The entry '" + header.Name + "' is too large to be compared in memory (" +
                               std::to_string(header.Size) + " bytes).");
    }
}

std::span<const std::byte> MemoryEntry::Reader::NextChunk() {
    if (chunk_ >= entry_.chunks_.size()) {
        return {};
    }
    std::span<const std::byte> rest = std::span<const std::byte>(entry_.chunks_[chunk_]).subspan(offset_);
    ++chunk_;
    offset_ = 0;
    return rest;
}

std::size_t MemoryEntry::Reader::Read(std::span<std::byte> buffer) {
    std::size_t done = 0;
    while (done < buffer.size() && chunk_ < entry_.chunks_.size()) {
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
