// Times one 32-byte metadata key derivation (600000 iterations): ours, OpenSSL's
// PKCS5_PBKDF2_HMAC, the floor of 2 x 600000 bare Keccak-f[1600] permutations (ours), and as many
// permutations inside OpenSSL's SHA3-512.
#include "kdf/keccak.hpp"
#include "kdf/pbkdf2_sha3.hpp"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

constexpr int kIterations = 600000;
constexpr std::string_view kPassword = "BenchmarkPassword-0123456789-abcdefghijklmnopqrstu";
constexpr std::array<unsigned char, 16> kSalt = {0, 1, 2,  3,  4,  5,  6,  7,
                                                 8, 9, 10, 11, 12, 13, 14, 15};

// Derives from the same password, salt and iteration count as Ours, so the result serves both as
// the reference key there and as the timed work in OpenSsl.
std::array<unsigned char, 32> OpenSslKey() {
    std::array<unsigned char, 32> key{};
    PKCS5_PBKDF2_HMAC(kPassword.data(), static_cast<int>(kPassword.size()), kSalt.data(),
                      static_cast<int>(kSalt.size()), kIterations, EVP_sha3_512(),
                      static_cast<int>(key.size()), key.data());
    return key;
}

void Ours(benchmark::State& state) {
    std::array<std::byte, 32> key{};
    const auto password = std::as_bytes(std::span(kPassword));
    const auto salt = std::as_bytes(std::span(kSalt));
    // One untimed derivation is compared with the reference first, so a wrong result is reported
    // as an error and never timed. The reference is static because the library may call this
    // function several times, and each derivation is costly.
    bs::kdf::Pbkdf2HmacSha3_512(password, salt, kIterations, key);
    static const auto expected = OpenSslKey();
    if (std::memcmp(key.data(), expected.data(), key.size()) != 0) {
        state.SkipWithError("key differs from OpenSSL's");
        return;
    }
    for (auto _ : state) {
        bs::kdf::Pbkdf2HmacSha3_512(password, salt, kIterations, key);
        benchmark::DoNotOptimize(key);
    }
}

void OpenSsl(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(OpenSslKey());
}

void Floor(benchmark::State& state) {
    // The state carries over from one permutation to the next, so each call depends on the one
    // before and they cannot run overlapped.
    bs::kdf::KeccakState lanes{};
    for (auto _ : state) {
        // An HMAC-SHA3-512 step over a 64-byte block needs at least two permutations, one for the
        // inner and one for the outer hash, once the states of the padded key are kept. That makes
        // 1200000 for 600000 iterations.
        for (int i = 0; i < 2 * kIterations; ++i) {
            bs::kdf::KeccakF1600(lanes);
            benchmark::ClobberMemory();
        }
        benchmark::DoNotOptimize(lanes);
    }
}

// The same number of permutations through OpenSSL's own SHA3-512 (72-byte rate blocks), to
// compare our portable permutation with OpenSSL's assembly one.
void OpenSslFloor(benchmark::State& state) {
    // 72000 bytes are exactly 1000 rate blocks, so the 1200 updates below absorb 1200000 blocks
    // and leave no partial one.
    static const std::vector<unsigned char> chunk(72 * 1000);
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    std::array<unsigned char, 64> digest{};
    for (auto _ : state) {
        // Starts a new digest in the same context, which keeps the allocation outside the timed
        // loop.
        EVP_DigestInit_ex(ctx, EVP_sha3_512(), nullptr);
        for (int i = 0; i < 2 * kIterations / 1000; ++i)
            EVP_DigestUpdate(ctx, chunk.data(), chunk.size());
        // Padding adds one more permutation, which is negligible beside 1200000.
        EVP_DigestFinal_ex(ctx, digest.data(), nullptr);
        benchmark::DoNotOptimize(digest);
    }
    EVP_MD_CTX_free(ctx);
}

} // namespace

BENCHMARK(Ours)->Name("kdf/ours")->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(OpenSsl)->Name("kdf/openssl_pkcs5")->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(Floor)->Name("kdf/floor_2x600000_keccak")->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(OpenSslFloor)
    ->Name("kdf/openssl_sha3_1200000_blocks")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

BENCHMARK_MAIN();
