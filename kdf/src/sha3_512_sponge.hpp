#pragma once
// SHA3-512 as a sponge whose state can be kept and copied: what HMAC-SHA3-512 needs to start every
// message from its precomputed key states.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "kdf/keccak.hpp"

namespace bs::kdf::detail {

inline constexpr std::size_t kSha3Rate = 72; // SHA3-512's rate, also HMAC's block length for it
inline constexpr std::size_t kSha3DigestSize = 64;
inline constexpr std::size_t kSha3DigestLanes = kSha3DigestSize / 8;

// A digest as the first eight lanes of the state.
using Sha3Digest = std::array<std::uint64_t, kSha3DigestLanes>;

// Takes its message a byte at a time (only the short key and salt messages go through it; the
// iteration loop works on whole lanes). Holds secret state: its owner wipes it.
struct Sha3Sponge final {
    KeccakForm form;
    KeccakState state{};
    std::size_t position = 0;

    void Absorb(std::span<const std::byte> bytes) {
        for (const std::byte b : bytes) AddByte(std::to_integer<std::uint8_t>(b));
    }
    void AddByte(std::uint8_t b) {
        state[position / 8] ^= std::uint64_t{b} << (8 * (position % 8));
        if (++position == kSha3Rate) {
            KeccakF1600(form, state);
            position = 0;
        }
    }
    // Pads and permutes: the digest is then the first kSha3DigestLanes lanes of `state`.
    void Finish() {
        state[position / 8] ^= std::uint64_t{0x06} << (8 * (position % 8));
        state[(kSha3Rate - 1) / 8] ^= std::uint64_t{0x80} << 56;
        KeccakF1600(form, state);
    }
};

// Writes the first bytes of the digest held in the first lanes of `lanes` (little-endian).
inline void StoreSha3Digest(const std::uint64_t* lanes, std::span<std::byte> out) {
    for (std::size_t i = 0; i < std::min(out.size(), kSha3DigestSize); ++i)
        out[i] = static_cast<std::byte>(lanes[i / 8] >> (8 * (i % 8)));
}

} // namespace bs::kdf::detail
