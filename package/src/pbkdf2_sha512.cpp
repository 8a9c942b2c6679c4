#include "pbkdf2_sha512.hpp"

#include "common/pbkdf2_hmac.hpp"
#include "sha512_compress.hpp"

#include <openssl/crypto.h>

#include <algorithm>
#include <array>
#include <cstdint>

// HMAC-SHA-512 over our own compression function. The HMAC key block is compressed once into an
// inner and an outer state; every later iteration hashes one 64-byte value, which with its padding
// fits one 128-byte block, so an iteration costs exactly two compressions.

namespace bs::package {
namespace {

constexpr std::size_t kBlockSize = 128;
constexpr std::size_t kDigestSize = 64;
constexpr std::size_t kDigestWords = kDigestSize / 8;

// A SHA-512 that takes its message a byte at a time (only the short key and salt messages go
// through it; the iteration loop works on whole words). `length` counts every byte hashed so far,
// including those already compressed into a starting state.
struct Sha512Stream final {
    static constexpr std::size_t BlockSize = kBlockSize;

    Sha512State state = kSha512Initial;
    Sha512Block block{};
    std::size_t position = 0;
    std::uint64_t length = 0;

    void Absorb(std::span<const std::byte> bytes) {
        for (const std::byte b : bytes) AddByte(std::to_integer<std::uint8_t>(b));
        length += bytes.size();
    }
    void AddByte(std::uint8_t b) {
        block[position / 8] |= std::uint64_t{b} << (8 * (7 - position % 8));
        if (++position == kBlockSize) {
            Sha512Compress(state, block);
            block.fill(0);
            position = 0;
        }
    }
    Sha512State Finish() {
        AddByte(0x80);
        if (position > kBlockSize - 16) {
            while (position != 0) AddByte(0);
        }
        block[14] = length >> 61;
        block[15] = length << 3;
        Sha512Compress(state, block);
        return state;
    }
    static void StoreDigest(const Sha512State& words, std::span<std::byte> out) {
        for (std::size_t i = 0; i < std::min(out.size(), kDigestSize); ++i)
            out[i] = static_cast<std::byte>(words[i / 8] >> (8 * (7 - i % 8)));
    }
};

using HmacKey = bs::HmacKey<Sha512Stream>;

// A block holding a 64-byte message after a 128-byte key block: the message words, then the
// padding bit and the total length in bits (192 bytes).
Sha512Block DigestBlock() {
    Sha512Block block{};
    block[kDigestWords] = 0x8000000000000000ULL;
    block[15] = (kBlockSize + kDigestSize) * 8;
    return block;
}

// SHA-512 of the digest words in `block`, continuing from `start`.
inline void HashDigest(Sha512State& s, const Sha512State& start, const Sha512Block& block) {
    s = start;
    Sha512Compress(s, block);
}

// One PBKDF2 block: T = U1 ^ ... ^ Uc with U1 = HMAC(salt || INT(index)), Uj = HMAC(Uj-1).
void DeriveBlock(const HmacKey& key, std::span<const std::byte> salt, std::uint32_t index,
                 int iterations, std::span<std::byte> out) {
    Sha512Stream first;
    first.state = key.inner;
    first.length = kBlockSize;
    first.Absorb(salt);
    const std::array<std::byte, 4> indexBytes = {
        static_cast<std::byte>(index >> 24), static_cast<std::byte>(index >> 16),
        static_cast<std::byte>(index >> 8), static_cast<std::byte>(index)};
    first.Absorb(indexBytes);
    Sha512Block message = DigestBlock();
    Sha512State inner = first.Finish();
    Sha512State outer;
    std::copy_n(inner.begin(), kDigestWords, message.begin());
    HashDigest(outer, key.outer, message);
    Sha512State t = outer;
    for (int j = 1; j < iterations; ++j) {
        std::copy_n(outer.begin(), kDigestWords, message.begin());
        HashDigest(inner, key.inner, message);
        std::copy_n(inner.begin(), kDigestWords, message.begin());
        HashDigest(outer, key.outer, message);
        for (std::size_t i = 0; i < kDigestWords; ++i) t[i] ^= outer[i];
    }
    Sha512Stream::StoreDigest(t, out);
    // One more compression, of zeros, along the loop's own call path: it overwrites the stack
    // temporaries that the compression left behind with values that say nothing of the key.
    HashDigest(inner, Sha512State{}, Sha512Block{});
    OPENSSL_cleanse(&first, sizeof first);
    OPENSSL_cleanse(&message, sizeof message);
    OPENSSL_cleanse(&inner, sizeof inner);
    OPENSSL_cleanse(&outer, sizeof outer);
    OPENSSL_cleanse(&t, sizeof t);
}

} // namespace

void Pbkdf2HmacSha512(std::span<const std::byte> password, std::span<const std::byte> salt,
                      int iterations, std::span<std::byte> out) {
    const HmacKey key(password);
    Pbkdf2Blocks<kDigestSize>(iterations, out, [&](std::uint32_t index, std::span<std::byte> block) {
        DeriveBlock(key, salt, index, iterations, block);
    });
}

} // namespace bs::package
