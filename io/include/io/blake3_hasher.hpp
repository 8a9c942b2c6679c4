#pragma once
// BLAKE3-256 as a small value type: update() with any number of byte spans, then finalize().
// Construction makes sure BLAKE3's CPU-feature detection has run exactly once in the process, so
// hashers may be created and used on many threads at once; one hasher serves one thread at a time.
#include <blake3.h>

#include <array>
#include <cstdint>
#include <span>

namespace bs::io {

using Blake3Digest = std::array<std::uint8_t, 32>;

class Blake3Hasher final {
public:
    Blake3Hasher();
    void update(std::span<const std::byte> bytes) { blake3_hasher_update(&state_, bytes.data(), bytes.size()); }
    // The digest of everything passed to update() so far; the hasher may go on being updated.
    Blake3Digest finalize() const;

private:
    blake3_hasher state_;
};

} // namespace bs::io
