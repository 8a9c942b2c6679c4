#include "data/pbkdf2_sha3.hpp"

#include "common/pbkdf2_hmac.hpp"
#include "data/keccak.hpp"

#include <openssl/crypto.h>

#include <algorithm>
#include <array>
#include <cstdint>

// HMAC-SHA3-512 over our own Keccak-f[1600]. The HMAC key is absorbed once into an inner and an
// outer sponge state; every later iteration hashes one 64-byte value, which with its padding fits
// one 72-byte rate block, so an iteration costs exactly two permutations.

namespace bs::data {
namespace {

constexpr std::size_t kRate = 72;  // SHA3-512's rate, which is also HMAC's block length for it
constexpr std::size_t kDigestSize = 64;
constexpr std::size_t kDigestLanes = kDigestSize / 8;
// SHA-3 padding after a 64-byte message: 0x06 at byte 64 and 0x80 at byte 71, both in lane 8.
constexpr std::uint64_t kDigestPadding = 0x8000000000000006ULL;

using Digest = std::array<std::uint64_t, kDigestLanes>;

// A SHA3-512 sponge that takes its message a byte at a time (only the short key and salt
// messages go through it; the iteration loop works on whole lanes).
struct Sponge final {
    static constexpr std::size_t BlockSize = kRate; // HMAC's block for SHA3-512 is its rate

    KeccakState state{};
    std::size_t position = 0;

    void Absorb(std::span<const std::byte> bytes) {
        for (const std::byte b : bytes) AddByte(std::to_integer<std::uint8_t>(b));
    }
    void AddByte(std::uint8_t b) {
        state[position / 8] ^= std::uint64_t{b} << (8 * (position % 8));
        if (++position == kRate) {
            KeccakF1600(state);
            position = 0;
        }
    }
    Digest Finish() {
        state[position / 8] ^= std::uint64_t{0x06} << (8 * (position % 8));
        state[(kRate - 1) / 8] ^= std::uint64_t{0x80} << 56;
        KeccakF1600(state);
        Digest d;
        std::copy_n(state.begin(), kDigestLanes, d.begin());
        return d;
    }
    static void StoreDigest(const Digest& lanes, std::span<std::byte> out) {
        for (std::size_t i = 0; i < std::min(out.size(), kDigestSize); ++i)
            out[i] = static_cast<std::byte>(lanes[i / 8] >> (8 * (i % 8)));
    }
};

using HmacKey = bs::HmacKey<Sponge>;

// SHA3-512 of a 64-byte message, continuing from `start`; the digest is the first 8 lanes of `s`.
inline void HashDigest(KeccakState& s, const KeccakState& start, const std::uint64_t* message) {
    s = start;
    for (std::size_t i = 0; i < kDigestLanes; ++i) s[i] ^= message[i];
    s[kDigestLanes] ^= kDigestPadding;
    KeccakF1600(s);
}

// One PBKDF2 block: T = U1 ^ ... ^ Uc with U1 = HMAC(salt || INT(index)), Uj = HMAC(Uj-1).
void DeriveBlock(const HmacKey& key, std::span<const std::byte> salt, std::uint32_t index,
                 int iterations, std::span<std::byte> out) {
    Sponge first;
    first.state = key.inner;
    first.Absorb(salt);
    for (const int shift : {24, 16, 8, 0}) first.AddByte(static_cast<std::uint8_t>(index >> shift));
    Digest u = first.Finish();
    KeccakState inner, outer;
    HashDigest(outer, key.outer, u.data());
    std::copy_n(outer.begin(), kDigestLanes, u.begin());
    Digest t = u;
    for (int j = 1; j < iterations; ++j) {
        HashDigest(inner, key.inner, u.data());
        HashDigest(outer, key.outer, inner.data());
        for (std::size_t i = 0; i < kDigestLanes; ++i) {
            u[i] = outer[i];
            t[i] ^= outer[i];
        }
    }
    Sponge::StoreDigest(t, out);
    // One more permutation, of zeros, along the loop's own call path: it overwrites the stack
    // temporaries that the permutation left behind with values that say nothing of the key.
    const Digest zeros{};
    HashDigest(inner, KeccakState{}, zeros.data());
    OPENSSL_cleanse(&first, sizeof first);
    OPENSSL_cleanse(&inner, sizeof inner);
    OPENSSL_cleanse(&outer, sizeof outer);
    OPENSSL_cleanse(&u, sizeof u);
    OPENSSL_cleanse(&t, sizeof t);
}

} // namespace

void Pbkdf2HmacSha3_512(std::span<const std::byte> password, std::span<const std::byte> salt,
                        int iterations, std::span<std::byte> out) {
    const HmacKey key(password);
    Pbkdf2Blocks<kDigestSize>(iterations, out, [&](std::uint32_t index, std::span<std::byte> block) {
        DeriveBlock(key, salt, index, iterations, block);
    });
}

} // namespace bs::data
