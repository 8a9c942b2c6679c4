#pragma once
// Keccak-f[1600] (FIPS 202), the permutation under SHA-3. Used by the PBKDF2-HMAC-SHA3-512 key
// derivation, whose inner loop is nothing but two of these permutations per iteration.
#include <array>
#include <cstdint>

namespace bs::kdf {

// The 25 lanes of the state; lane x + 5y holds bytes 8(x + 5y) .. 8(x + 5y) + 7, little-endian.
using KeccakState = std::array<std::uint64_t, 25>;

// The two forms of the permutation. Both give the same state; they differ in speed only.
enum class KeccakForm {
    Portable, // any processor
    Bmi2,     // x86-64 processors with BMI1 and BMI2, in GCC and Clang builds
};

// Whether this build can run `form` on this processor.
bool KeccakFormRuns(KeccakForm form) noexcept;

// The form KeccakF1600 runs: Bmi2 where it runs, Portable elsewhere.
KeccakForm FastestKeccakForm() noexcept;

// Applies the 24 rounds of Keccak-f[1600] to `state` in place, in the fastest form. Pure function
// of its argument: thread-safe, allocates nothing, never fails. Its stack temporaries are not
// wiped: a caller permuting secret state clears the stack after it.
void KeccakF1600(KeccakState& state) noexcept;

// The same in `form`, which must be one KeccakFormRuns accepts.
void KeccakF1600(KeccakForm form, KeccakState& state) noexcept;

} // namespace bs::kdf
