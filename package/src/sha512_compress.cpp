/*
 * Mixes one 128-byte block into a SHA-512 state. The sixteen message words are expanded to eighty
 * in a local array while the eighty rounds run over eight local variables, and the results are
 * added to the state at the end. The expansion stays ahead of the rounds that consume it and has a
 * vector and a scalar form, which produce the same words.
 */
#include "sha512_compress.hpp"

#include <bit>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
// Left undefined elsewhere, where the #if further down reads it as 0 and picks the scalar
// schedule.
#define BS_SHA512_SSE2 1
#endif

namespace bs::package {
namespace {

// Indexed by round number: entry t is added to w[t], and the sum enters Round as its single
// operand kw.
constexpr std::array<std::uint64_t, 80> kRoundConstants = {
    0x428a2f98d728ae22ULL, 0x7137449123ef65cdULL, 0xb5c0fbcfec4d3b2fULL, 0xe9b5dba58189dbbcULL,
    0x3956c25bf348b538ULL, 0x59f111f1b605d019ULL, 0x923f82a4af194f9bULL, 0xab1c5ed5da6d8118ULL,
    0xd807aa98a3030242ULL, 0x12835b0145706fbeULL, 0x243185be4ee4b28cULL, 0x550c7dc3d5ffb4e2ULL,
    0x72be5d74f27b896fULL, 0x80deb1fe3b1696b1ULL, 0x9bdc06a725c71235ULL, 0xc19bf174cf692694ULL,
    0xe49b69c19ef14ad2ULL, 0xefbe4786384f25e3ULL, 0x0fc19dc68b8cd5b5ULL, 0x240ca1cc77ac9c65ULL,
    0x2de92c6f592b0275ULL, 0x4a7484aa6ea6e483ULL, 0x5cb0a9dcbd41fbd4ULL, 0x76f988da831153b5ULL,
    0x983e5152ee66dfabULL, 0xa831c66d2db43210ULL, 0xb00327c898fb213fULL, 0xbf597fc7beef0ee4ULL,
    0xc6e00bf33da88fc2ULL, 0xd5a79147930aa725ULL, 0x06ca6351e003826fULL, 0x142929670a0e6e70ULL,
    0x27b70a8546d22ffcULL, 0x2e1b21385c26c926ULL, 0x4d2c6dfc5ac42aedULL, 0x53380d139d95b3dfULL,
    0x650a73548baf63deULL, 0x766a0abb3c77b2a8ULL, 0x81c2c92e47edaee6ULL, 0x92722c851482353bULL,
    0xa2bfe8a14cf10364ULL, 0xa81a664bbc423001ULL, 0xc24b8b70d0f89791ULL, 0xc76c51a30654be30ULL,
    0xd192e819d6ef5218ULL, 0xd69906245565a910ULL, 0xf40e35855771202aULL, 0x106aa07032bbd1b8ULL,
    0x19a4c116b8d2d0c8ULL, 0x1e376c085141ab53ULL, 0x2748774cdf8eeb99ULL, 0x34b0bcb5e19b48a8ULL,
    0x391c0cb3c5c95a63ULL, 0x4ed8aa4ae3418acbULL, 0x5b9cca4f7763e373ULL, 0x682e6ff3d6b2b8a3ULL,
    0x748f82ee5defb2fcULL, 0x78a5636f43172f60ULL, 0x84c87814a1f0ab72ULL, 0x8cc702081a6439ecULL,
    0x90befffa23631e28ULL, 0xa4506cebde82bde9ULL, 0xbef9a3f7b2c67915ULL, 0xc67178f2e372532bULL,
    0xca273eceea26619cULL, 0xd186b8c721c0c207ULL, 0xeada7dd6cde0eb1eULL, 0xf57d4f7fee6ed178ULL,
    0x06f067aa72176fbaULL, 0x0a637dc5a2c898a6ULL, 0x113f9804bef90daeULL, 0x1b710b35131c471bULL,
    0x28db77f523047d84ULL, 0x32caab7b40c72493ULL, 0x3c9ebe0a15c9bebcULL, 0x431d67c49c100d4cULL,
    0x4cc5d4becb3e42b6ULL, 0x597f299cfc657e2aULL, 0x5fcb6fab3ad6faecULL, 0x6c44198c4a475817ULL};

// Applied to the variable in role a, as BigSigma1 is to the one in role e. Both use three
// rotations, while the small sigmas of the schedule end in a plain shift that drops bits.
inline std::uint64_t BigSigma0(std::uint64_t x) {
    return std::rotr(x, 28) ^ std::rotr(x, 34) ^ std::rotr(x, 39);
}
inline std::uint64_t BigSigma1(std::uint64_t x) {
    return std::rotr(x, 14) ^ std::rotr(x, 18) ^ std::rotr(x, 41);
}
// The message schedule two words at a time: w[t] and w[t + 1] from the sixteen words before them
// (w[t + 1] needs w[t - 1], never w[t]). On x86-64 this runs in the vector unit, beside the rounds
// that keep the integer units busy; `w` is 16-byte aligned and `t` even.
#if BS_SHA512_SSE2
inline __m128i Rotr(__m128i x, int n) { return _mm_or_si128(_mm_srli_epi64(x, n), _mm_slli_epi64(x, 64 - n)); }
// SSE2 has no 64-bit rotate, so Rotr joins two shifts; each of the two lanes is handled
// independently.
inline __m128i SmallSigma0(__m128i x) { return _mm_xor_si128(_mm_xor_si128(Rotr(x, 1), Rotr(x, 8)), _mm_srli_epi64(x, 7)); }
inline __m128i SmallSigma1(__m128i x) { return _mm_xor_si128(_mm_xor_si128(Rotr(x, 19), Rotr(x, 61)), _mm_srli_epi64(x, 6)); }
// Must be the unaligned load: with t even, w + t - 7 and w + t - 15 lie 8 bytes off a 16-byte
// boundary.
inline __m128i Load(const std::uint64_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// Needs t of at least 16. For t = 16 the loads take w[14..15], w[9..10], w[1..2] and w[0..1], and
// the sum gives w[16] in the low lane and w[17] in the high one.
inline void SchedulePair(std::uint64_t* w, std::size_t t) {
    const __m128i sum = _mm_add_epi64(_mm_add_epi64(SmallSigma1(Load(w + t - 2)), Load(w + t - 7)),
                                      _mm_add_epi64(SmallSigma0(Load(w + t - 15)), Load(w + t - 16)));
    // The aligned store faults on an address that is not a multiple of 16, hence the even t and
    // the alignas on the array.
    _mm_store_si128(reinterpret_cast<__m128i*>(w + t), sum);
}
#else
inline std::uint64_t SmallSigma0(std::uint64_t x) { return std::rotr(x, 1) ^ std::rotr(x, 8) ^ (x >> 7); }
inline std::uint64_t SmallSigma1(std::uint64_t x) { return std::rotr(x, 19) ^ std::rotr(x, 61) ^ (x >> 6); }

inline void SchedulePair(std::uint64_t* w, std::size_t t) {
    // Additions wrap modulo 2^64, as the hash requires, and unsigned arithmetic gives that without
    // further masking.
    for (std::size_t i = t; i < t + 2; ++i) w[i] = SmallSigma1(w[i - 2]) + w[i - 7] + SmallSigma0(w[i - 15]) + w[i - 16];
}
#endif

// One round with the working variables named in their current roles; instead of shifting all
// eight, the caller rotates which variable plays which role.
inline void Round(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t& d, std::uint64_t e,
                  std::uint64_t f, std::uint64_t g, std::uint64_t& h, std::uint64_t kw) {
    // Ch and Maj in their shorter equivalent forms: g ^ (e & (f ^ g)) and (a & b) | (c & (a | b)).
    const std::uint64_t t1 = h + kw + BigSigma1(e) + (g ^ (e & (f ^ g)));
    const std::uint64_t t2 = BigSigma0(a) + ((a & b) | (c & (a | b)));
    // Only d and h change: d becomes the e of the next round and h its a. The other six merely
    // move on by one role.
    d += t1;
    h = t1 + t2;
}

} // namespace

void Sha512Compress(Sha512State& state, const Sha512Block& block) noexcept {
    // Holds the whole schedule rather than a sliding window of sixteen words, so rounds and
    // schedule index it directly.
    alignas(16) std::array<std::uint64_t, 80> w;
    for (std::size_t t = 0; t < 16; ++t) w[t] = block[t];

    std::uint64_t a = state[0], b = state[1], c = state[2], d = state[3];
    std::uint64_t e = state[4], f = state[5], g = state[6], h = state[7];
    // Each pass schedules the words sixteen rounds ahead of it, interleaved with its rounds.
    for (std::size_t t = 0; t < 80; t += 8) {
        // The pass at t = 0 makes w[16..23] and the one at t = 56 makes w[72..79]. The last two
        // passes have nothing left to schedule, and without this test they would write beyond the
        // array.
        if (t < 64) {
            // The pairs must go in ascending order: the one at t + 18 reads w[t + 16] and w[t +
            // 17], which this call has just written.
            SchedulePair(w.data(), t + 16);
            SchedulePair(w.data(), t + 18);
        }
        // The variable passed as h here receives the new a, so the next call passes it first.
        // After eight calls each name is back in its starting role, which lets the loop body
        // repeat unchanged.
        Round(a, b, c, d, e, f, g, h, kRoundConstants[t] + w[t]);
        Round(h, a, b, c, d, e, f, g, kRoundConstants[t + 1] + w[t + 1]);
        Round(g, h, a, b, c, d, e, f, kRoundConstants[t + 2] + w[t + 2]);
        Round(f, g, h, a, b, c, d, e, kRoundConstants[t + 3] + w[t + 3]);
        if (t < 64) {
            SchedulePair(w.data(), t + 20);
            SchedulePair(w.data(), t + 22);
        }
        Round(e, f, g, h, a, b, c, d, kRoundConstants[t + 4] + w[t + 4]);
        Round(d, e, f, g, h, a, b, c, kRoundConstants[t + 5] + w[t + 5]);
        Round(c, d, e, f, g, h, a, b, kRoundConstants[t + 6] + w[t + 6]);
        Round(b, c, d, e, f, g, h, a, kRoundConstants[t + 7] + w[t + 7]);
    }
    // The incoming state is added back word by word; without this the rounds could be run
    // backwards from the result. It relies on a to h having returned to their original roles.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
}

} // namespace bs::package
