#include "kdf/pbkdf2_sha3.hpp"

#include <openssl/crypto.h>

#include <algorithm>
#include <cstdint>

#include "common/errors.hpp"
#include "sha3_512_sponge.hpp"

// HMAC-SHA3-512 over our own Keccak-f[1600]. The HMAC key is absorbed once into an inner and an
// outer sponge state; every later iteration hashes one 64-byte value, which with its padding fits
// one 72-byte rate block, so an iteration costs exactly two permutations.

#if defined(_MSC_VER)
#define BS_KDF_NOINLINE __declspec(noinline)
#else
#define BS_KDF_NOINLINE __attribute__((noinline))
#endif

namespace bs::kdf {
namespace {

using detail::kSha3DigestLanes;
using detail::kSha3DigestSize;
using detail::kSha3Rate;
using detail::Sha3Digest;
using detail::Sha3Sponge;

// SHA-3 padding after a 64-byte message: 0x06 at byte 64 and 0x80 at byte 71, both in lane 8.
constexpr std::uint64_t kDigestPadding = 0x8000000000000006ULL;

// HMAC's two starting states: the sponges after the key block XOR ipad and after the key block
// XOR opad (one whole rate block each). A key longer than the block is hashed first.
struct HmacKey final {
    Sha3Sponge inner;
    Sha3Sponge outer;

    HmacKey(KeccakForm form, std::span<const std::byte> password) : inner{form}, outer{form} {
        std::array<std::byte, kSha3Rate> block{};
        if (password.size() > kSha3Rate) {
            Sha3Sponge hashed{form};
            hashed.Absorb(password);
            hashed.Finish();
            detail::StoreSha3Digest(hashed.state.data(), block);
            OPENSSL_cleanse(&hashed, sizeof hashed);
        } else {
            std::copy(password.begin(), password.end(), block.begin());
        }
        for (const std::byte b : block) {
            inner.AddByte(std::to_integer<std::uint8_t>(b ^ std::byte{0x36}));
            outer.AddByte(std::to_integer<std::uint8_t>(b ^ std::byte{0x5c}));
        }
        OPENSSL_cleanse(block.data(), block.size());
    }
    ~HmacKey() {
        OPENSSL_cleanse(&inner, sizeof inner);
        OPENSSL_cleanse(&outer, sizeof outer);
    }
    HmacKey(const HmacKey&) = delete;
    HmacKey& operator=(const HmacKey&) = delete;
};

// SHA3-512 of a 64-byte message, continuing from `start`; the digest is the first 8 lanes of `s`.
inline void HashDigest(KeccakForm form, KeccakState& s, const KeccakState& start, const std::uint64_t* message) {
    s = start;
    for (std::size_t i = 0; i < kSha3DigestLanes; ++i) s[i] ^= message[i];
    s[kSha3DigestLanes] ^= kDigestPadding;
    KeccakF1600(form, s);
}

// One PBKDF2 block: T = U1 ^ ... ^ Uc with U1 = HMAC(salt || INT(index)), Uj = HMAC(Uj-1).
void DeriveBlock(const HmacKey& key, std::span<const std::byte> salt, std::uint32_t index,
                 int iterations, std::span<std::byte> out) {
    const KeccakForm form = key.inner.form;
    Sha3Sponge first = key.inner;
    first.Absorb(salt);
    for (const int shift : {24, 16, 8, 0}) first.AddByte(static_cast<std::uint8_t>(index >> shift));
    first.Finish();
    KeccakState inner, outer;
    HashDigest(form, outer, key.outer.state, first.state.data());
    Sha3Digest u, t;
    std::copy_n(outer.begin(), kSha3DigestLanes, u.begin());
    t = u;
    for (int j = 1; j < iterations; ++j) {
        HashDigest(form, inner, key.inner.state, u.data());
        HashDigest(form, outer, key.outer.state, inner.data());
        for (std::size_t i = 0; i < kSha3DigestLanes; ++i) {
            u[i] = outer[i];
            t[i] ^= outer[i];
        }
    }
    detail::StoreSha3Digest(t.data(), out);
    OPENSSL_cleanse(&first, sizeof first);
    OPENSSL_cleanse(&inner, sizeof inner);
    OPENSSL_cleanse(&outer, sizeof outer);
    OPENSSL_cleanse(&u, sizeof u);
    OPENSSL_cleanse(&t, sizeof t);
}

// Derives into `out` from arguments already checked. Kept out of line, so that everything the
// derivation puts on the stack lies below its caller's frame, where WipeStack then reaches.
BS_KDF_NOINLINE void Derive(KeccakForm form, std::span<const std::byte> password,
                            std::span<const std::byte> salt, int iterations, std::span<std::byte> out) {
    const HmacKey key(form, password);
    for (std::size_t offset = 0; offset < out.size(); offset += kSha3DigestSize) {
        const auto index = static_cast<std::uint32_t>(offset / kSha3DigestSize + 1);
        DeriveBlock(key, salt, index, iterations,
                    out.subspan(offset, std::min(kSha3DigestSize, out.size() - offset)));
    }
}

// Clears the stack below its caller's frame. The permutations' frames hold copies of the states
// they permute (the key states among them), in their locals and in the registers they save, and a
// first call through the dynamic linker saves the whole register file there too; only clearing
// the stack after them reaches those. The derivation reaches about 2 KiB deep in an optimised
// build, the first call about 4.5 KiB: the area leaves room for unoptimised and sanitizer builds.
BS_KDF_NOINLINE void WipeStack() {
    unsigned char area[16 * 1024];
    OPENSSL_cleanse(area, sizeof area);
}

} // namespace

void Pbkdf2HmacSha3_512(std::span<const std::byte> password, std::span<const std::byte> salt,
                        int iterations, std::span<std::byte> out) {
    Pbkdf2HmacSha3_512(FastestKeccakForm(), password, salt, iterations, out);
}

void Pbkdf2HmacSha3_512(KeccakForm form, std::span<const std::byte> password,
                        std::span<const std::byte> salt, int iterations, std::span<std::byte> out) {
    if (iterations < 1) throw ArgumentError("The iteration count must be at least 1.");
    if (!out.empty() && (out.size() - 1) / kSha3DigestSize >= 0xffffffffULL)
        throw ArgumentError("The derived key is too long.");
    if (!KeccakFormRuns(form)) throw ArgumentError("This processor cannot run that Keccak form.");
    Derive(form, password, salt, iterations, out);
    WipeStack();
}

} // namespace bs::kdf
