#include "kdf/keccak.hpp"

#include <bit>

// Two rounds per loop pass, in one of two forms of chi, the only non-linear step:
// - where the processor has BMI1 and BMI2, the plain form, b ^ (~b1 & b2) being one andn and one
//   xor, and rotations done by rorx into a fresh register without a copy first;
// - elsewhere the "lane complementing" transform: six lanes are kept complemented inside the
//   permutation, which turns most of chi's and-not operations into plain and/or operations (8
//   instead of 25 negations a round). The lanes are complemented on entry and restored on exit,
//   so callers see the standard state.

#if defined(_MSC_VER)
#define BS_KECCAK_INLINE __forceinline
#else
#define BS_KECCAK_INLINE inline __attribute__((always_inline))
#endif

namespace bs::kdf {
namespace {

constexpr std::uint64_t kRoundConstants[24] = {
    0x0000000000000001ULL, 0x0000000000008082ULL, 0x800000000000808aULL, 0x8000000080008000ULL,
    0x000000000000808bULL, 0x0000000080000001ULL, 0x8000000080008081ULL, 0x8000000000008009ULL,
    0x000000000000008aULL, 0x0000000000000088ULL, 0x0000000080008009ULL, 0x000000008000000aULL,
    0x000000008000808bULL, 0x800000000000008bULL, 0x8000000000008089ULL, 0x8000000000008003ULL,
    0x8000000000008002ULL, 0x8000000000000080ULL, 0x000000000000800aULL, 0x800000008000000aULL,
    0x8000000080008081ULL, 0x8000000000008080ULL, 0x0000000080000001ULL, 0x8000000080008008ULL};

// Lanes held complemented inside the permutation: (1,0), (2,0), (3,1), (2,2), (2,3), (0,4).
constexpr int kComplementedLanes[] = {1, 2, 8, 12, 17, 20};

BS_KECCAK_INLINE std::uint64_t Rotl(std::uint64_t v, int n) { return std::rotl(v, n); }

// chi on one output plane y, from its lanes after pi: e[x] = b[x] ^ (~b[x+1] & b[x+2]). In the
// complemented form each plane has its own arrangement, as its lanes are held complemented or not.
template <bool kComplemented>
BS_KECCAK_INLINE void Chi(std::uint64_t* e, int y, std::uint64_t b0, std::uint64_t b1, std::uint64_t b2,
                          std::uint64_t b3, std::uint64_t b4) {
    if constexpr (!kComplemented) {
        e[0] = b0 ^ (~b1 & b2);
        e[1] = b1 ^ (~b2 & b3);
        e[2] = b2 ^ (~b3 & b4);
        e[3] = b3 ^ (~b4 & b0);
        e[4] = b4 ^ (~b0 & b1);
        return;
    }
    switch (y) {
    case 0:
        e[0] = b0 ^ (b1 | b2);
        e[1] = b1 ^ (~b2 | b3);
        e[2] = b2 ^ (b3 & b4);
        e[3] = b3 ^ (b4 | b0);
        e[4] = b4 ^ (b0 & b1);
        break;
    case 1:
        e[0] = b0 ^ (b1 | b2);
        e[1] = b1 ^ (b2 & b3);
        e[2] = b2 ^ (b3 | ~b4);
        e[3] = b3 ^ (b4 | b0);
        e[4] = b4 ^ (b0 & b1);
        break;
    case 2:
        e[0] = b0 ^ (b1 | b2);
        e[1] = b1 ^ (b2 & b3);
        e[2] = b2 ^ (~b3 & b4);
        e[3] = ~(b3 ^ (b4 | b0));
        e[4] = b4 ^ (b0 & b1);
        break;
    case 3:
        e[0] = b0 ^ (b1 & b2);
        e[1] = b1 ^ (b2 | b3);
        e[2] = b2 ^ (~b3 | b4);
        e[3] = ~(b3 ^ (b4 & b0));
        e[4] = b4 ^ (b0 | b1);
        break;
    default:
        e[0] = b0 ^ (~b1 & b2);
        e[1] = ~(b1 ^ (b2 | b3));
        e[2] = b2 ^ (b3 & b4);
        e[3] = b3 ^ (b4 | b0);
        e[4] = b4 ^ (b0 & b1);
        break;
    }
}

// One round, a -> e: theta, rho and pi folded into the lanes of each output plane (b<x><y> is
// lane (x, y) after pi), then chi and iota.
template <bool kComplemented>
BS_KECCAK_INLINE void Round(const KeccakState& a, KeccakState& e, std::uint64_t rc) {
    const std::uint64_t c0 = a[0] ^ a[5] ^ a[10] ^ a[15] ^ a[20];
    const std::uint64_t c1 = a[1] ^ a[6] ^ a[11] ^ a[16] ^ a[21];
    const std::uint64_t c2 = a[2] ^ a[7] ^ a[12] ^ a[17] ^ a[22];
    const std::uint64_t c3 = a[3] ^ a[8] ^ a[13] ^ a[18] ^ a[23];
    const std::uint64_t c4 = a[4] ^ a[9] ^ a[14] ^ a[19] ^ a[24];
    const std::uint64_t d0 = c4 ^ Rotl(c1, 1);
    const std::uint64_t d1 = c0 ^ Rotl(c2, 1);
    const std::uint64_t d2 = c1 ^ Rotl(c3, 1);
    const std::uint64_t d3 = c2 ^ Rotl(c4, 1);
    const std::uint64_t d4 = c3 ^ Rotl(c0, 1);
    Chi<kComplemented>(&e[0], 0, a[0] ^ d0, Rotl(a[6] ^ d1, 44), Rotl(a[12] ^ d2, 43),
                       Rotl(a[18] ^ d3, 21), Rotl(a[24] ^ d4, 14));
    e[0] ^= rc;
    Chi<kComplemented>(&e[5], 1, Rotl(a[3] ^ d3, 28), Rotl(a[9] ^ d4, 20), Rotl(a[10] ^ d0, 3),
                       Rotl(a[16] ^ d1, 45), Rotl(a[22] ^ d2, 61));
    Chi<kComplemented>(&e[10], 2, Rotl(a[1] ^ d1, 1), Rotl(a[7] ^ d2, 6), Rotl(a[13] ^ d3, 25),
                       Rotl(a[19] ^ d4, 8), Rotl(a[20] ^ d0, 18));
    Chi<kComplemented>(&e[15], 3, Rotl(a[4] ^ d4, 27), Rotl(a[5] ^ d0, 36), Rotl(a[11] ^ d1, 10),
                       Rotl(a[17] ^ d2, 15), Rotl(a[23] ^ d3, 56));
    Chi<kComplemented>(&e[20], 4, Rotl(a[2] ^ d2, 62), Rotl(a[8] ^ d3, 55), Rotl(a[14] ^ d4, 39),
                       Rotl(a[15] ^ d0, 41), Rotl(a[21] ^ d1, 2));
}

template <bool kComplemented>
BS_KECCAK_INLINE void Permute(KeccakState& state) {
    KeccakState a = state;
    KeccakState e;
    if constexpr (kComplemented)
        for (const int i : kComplementedLanes) a[i] = ~a[i];
    for (int r = 0; r < 24; r += 2) {
        Round<kComplemented>(a, e, kRoundConstants[r]);
        Round<kComplemented>(e, a, kRoundConstants[r + 1]);
    }
    if constexpr (kComplemented)
        for (const int i : kComplementedLanes) a[i] = ~a[i];
    state = a;
}

#if defined(__GNUC__) && defined(__x86_64__)
#define BS_KECCAK_BMI2 1
__attribute__((target("bmi,bmi2"))) void PermuteBmi2(KeccakState& state) { Permute<false>(state); }

const bool kHasBmi2 = [] {
    __builtin_cpu_init(); // this may run among the static constructors, before the library's own
    return __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
}();
#else
constexpr bool kHasBmi2 = false;
#endif

} // namespace

bool KeccakFormRuns(KeccakForm form) noexcept { return form == KeccakForm::Portable || kHasBmi2; }

KeccakForm FastestKeccakForm() noexcept { return kHasBmi2 ? KeccakForm::Bmi2 : KeccakForm::Portable; }

void KeccakF1600(KeccakState& state) noexcept { KeccakF1600(FastestKeccakForm(), state); }

void KeccakF1600(KeccakForm form, KeccakState& state) noexcept {
#ifdef BS_KECCAK_BMI2
    if (form == KeccakForm::Bmi2) {
        PermuteBmi2(state);
        return;
    }
#endif
    (void)form;
    Permute<true>(state);
}

} // namespace bs::kdf
