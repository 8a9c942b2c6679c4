#pragma once
// The SHA-512 compression function (FIPS 180-4, section 6.4.2), on words rather than bytes: the
// PBKDF2-HMAC-SHA-512 loop feeds it digests it already holds as words.
#include <array>
#include <cstdint>

namespace bs::package {

// The eight working words of the hash, H0 .. H7.
using Sha512State = std::array<std::uint64_t, 8>;
// One 128-byte message block as sixteen big-endian words.
using Sha512Block = std::array<std::uint64_t, 16>;

// The initial hash value H(0) of SHA-512.
inline constexpr Sha512State kSha512Initial = {
    0x6a09e667f3bcc908ULL, 0xbb67ae8584caa73bULL, 0x3c6ef372fe94f82bULL, 0xa54ff53a5f1d36f1ULL,
    0x510e527fade682d1ULL, 0x9b05688c2b3e6c1fULL, 0x1f83d9abfb41bd6bULL, 0x5be0cd19137e2179ULL};

// Processes one block: `state` becomes the intermediate hash after `block`. Pure function of its
// arguments: thread-safe, allocates nothing, never fails. Its stack temporaries are not wiped.
void Sha512Compress(Sha512State& state, const Sha512Block& block) noexcept;

} // namespace bs::package
