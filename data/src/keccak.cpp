#include "data/keccak.hpp"

#include <bit>

// Two rounds per loop pass, with the "lane complementing" transform: six lanes are kept
// complemented inside the permutation, which turns most of chi's and-not operations into plain
// and/or operations (8 instead of 25 negations a round). The lanes are complemented on entry and
// restored on exit, so callers see the standard state.

#if defined(_MSC_VER)
#define BS_KECCAK_INLINE __forceinline
#else
#define BS_KECCAK_INLINE inline __attribute__((always_inline))
#endif

namespace bs::data {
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

// One round, a -> e: theta, rho and pi folded into the b values of each output plane, then chi
// (in complemented form) and iota. b<x><y> is lane (x, y) after pi; n<x><y> its complement.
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
    const std::uint64_t b00 = a[0] ^ d0;
    const std::uint64_t b10 = Rotl(a[6] ^ d1, 44);
    const std::uint64_t b20 = Rotl(a[12] ^ d2, 43);
    const std::uint64_t b30 = Rotl(a[18] ^ d3, 21);
    const std::uint64_t b40 = Rotl(a[24] ^ d4, 14);
    const std::uint64_t n20 = ~b20;
    e[0] = b00 ^ (b10 | b20) ^ rc;
    e[1] = b10 ^ (n20 | b30);
    e[2] = b20 ^ (b30 & b40);
    e[3] = b30 ^ (b40 | b00);
    e[4] = b40 ^ (b00 & b10);
    const std::uint64_t b01 = Rotl(a[3] ^ d3, 28);
    const std::uint64_t b11 = Rotl(a[9] ^ d4, 20);
    const std::uint64_t b21 = Rotl(a[10] ^ d0, 3);
    const std::uint64_t b31 = Rotl(a[16] ^ d1, 45);
    const std::uint64_t b41 = Rotl(a[22] ^ d2, 61);
    const std::uint64_t n41 = ~b41;
    e[5] = b01 ^ (b11 | b21);
    e[6] = b11 ^ (b21 & b31);
    e[7] = b21 ^ (b31 | n41);
    e[8] = b31 ^ (b41 | b01);
    e[9] = b41 ^ (b01 & b11);
    const std::uint64_t b02 = Rotl(a[1] ^ d1, 1);
    const std::uint64_t b12 = Rotl(a[7] ^ d2, 6);
    const std::uint64_t b22 = Rotl(a[13] ^ d3, 25);
    const std::uint64_t b32 = Rotl(a[19] ^ d4, 8);
    const std::uint64_t b42 = Rotl(a[20] ^ d0, 18);
    const std::uint64_t n32 = ~b32;
    e[10] = b02 ^ (b12 | b22);
    e[11] = b12 ^ (b22 & b32);
    e[12] = b22 ^ (n32 & b42);
    e[13] = ~(b32 ^ (b42 | b02));
    e[14] = b42 ^ (b02 & b12);
    const std::uint64_t b03 = Rotl(a[4] ^ d4, 27);
    const std::uint64_t b13 = Rotl(a[5] ^ d0, 36);
    const std::uint64_t b23 = Rotl(a[11] ^ d1, 10);
    const std::uint64_t b33 = Rotl(a[17] ^ d2, 15);
    const std::uint64_t b43 = Rotl(a[23] ^ d3, 56);
    const std::uint64_t n33 = ~b33;
    e[15] = b03 ^ (b13 & b23);
    e[16] = b13 ^ (b23 | b33);
    e[17] = b23 ^ (n33 | b43);
    e[18] = ~(b33 ^ (b43 & b03));
    e[19] = b43 ^ (b03 | b13);
    const std::uint64_t b04 = Rotl(a[2] ^ d2, 62);
    const std::uint64_t b14 = Rotl(a[8] ^ d3, 55);
    const std::uint64_t b24 = Rotl(a[14] ^ d4, 39);
    const std::uint64_t b34 = Rotl(a[15] ^ d0, 41);
    const std::uint64_t b44 = Rotl(a[21] ^ d1, 2);
    const std::uint64_t n14 = ~b14;
    e[20] = b04 ^ (n14 & b24);
    e[21] = ~(b14 ^ (b24 | b34));
    e[22] = b24 ^ (b34 & b44);
    e[23] = b34 ^ (b44 | b04);
    e[24] = b44 ^ (b04 & b14);
}

} // namespace

void KeccakF1600(KeccakState& state) noexcept {
    KeccakState a = state;
    KeccakState e;
    for (const int i : kComplementedLanes) a[i] = ~a[i];
    for (int r = 0; r < 24; r += 2) {
        Round(a, e, kRoundConstants[r]);
        Round(e, a, kRoundConstants[r + 1]);
    }
    for (const int i : kComplementedLanes) a[i] = ~a[i];
    state = a;
}

} // namespace bs::data
