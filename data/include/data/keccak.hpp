#pragma once
// Keccak-f[1600] (FIPS 202), the permutation under SHA-3. Used by the PBKDF2-HMAC-SHA3-512 key
// derivation, whose inner loop is nothing but two of these permutations per iteration.
#include <array>
#include <cstdint>

namespace bs::data {

// The 25 lanes of the state; lane x + 5y holds bytes 8(x + 5y) .. 8(x + 5y) + 7, little-endian.
using KeccakState = std::array<std::uint64_t, 25>;

// Applies the 24 rounds of Keccak-f[1600] to `state` in place. Pure function of its argument:
// thread-safe, allocates nothing, never fails. Its stack temporaries are not wiped.
// On x86-64 processors with BMI1 and BMI2 it runs a form of its own; elsewhere, the portable form.
void KeccakF1600(KeccakState& state) noexcept;

// The portable form, whatever the processor.
void KeccakF1600Portable(KeccakState& state) noexcept;

} // namespace bs::data
