/*
 * Keeps a sliding window over a byte stream: copied older bytes in kept_, directly followed by the
 * current block, which is only referenced.
 */
#include "handed_bytes.hpp"

#include <algorithm>

namespace bs::package {

void HandedBytes::KeepFrom(std::uint64_t keepFrom) {
    const std::uint64_t end = Delivered();
    keepFrom = std::clamp(keepFrom, keptStart_, end);
    // With 100 bytes kept from 0 and a block of 50, KeepFrom(80) leaves the bytes 80 to 150, while
    // KeepFrom(120) drops all kept bytes and copies the block's last 30.
    if (keepFrom >= blockStart_) {
        kept_.clear();
    } else {
        kept_.erase(kept_.begin(), kept_.begin() + static_cast<std::ptrdiff_t>(keepFrom - keptStart_));
    }
    const std::size_t from = static_cast<std::size_t>(std::max(keepFrom, blockStart_) - blockStart_);
    kept_.insert(kept_.end(), block_.begin() + static_cast<std::ptrdiff_t>(from), block_.end());
    keptStart_ = keepFrom;
    blockStart_ = end;
    block_ = {};
}

// Call KeepFrom first: it moves blockStart_ past the old block, and without that the new block
// would get the old one's offsets.
void HandedBytes::Hand(std::span<const std::byte> block) { block_ = block; }

std::span<const std::byte> HandedBytes::Range(std::uint64_t begin, std::uint64_t end) {
    if (begin < keptStart_ || end < begin || end > Delivered()) {
        return {};
    }
    if (begin >= blockStart_) {
        return block_.subspan(static_cast<std::size_t>(begin - blockStart_), static_cast<std::size_t>(end - begin));
    }
    const auto kept = std::span<const std::byte>(kept_).subspan(static_cast<std::size_t>(begin - keptStart_));
    if (end <= blockStart_) {
        return kept.first(static_cast<std::size_t>(end - begin));
    }
    // With 80 to 150 kept and the block starting at 150, Range(140, 160) joins ten bytes from
    // each.
    joined_.assign(kept.begin(), kept.end());
    joined_.insert(joined_.end(), block_.begin(), block_.begin() + static_cast<std::ptrdiff_t>(end - blockStart_));
    return joined_;
}

} // namespace bs::package
