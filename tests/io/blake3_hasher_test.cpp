// The BLAKE3 hasher against the known-answer vectors, fed in pieces of every kind, and created on
// many threads at once (the CPU-feature detection inside it runs once, unraced).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "io/blake3_hasher.hpp"

namespace bs::io {
namespace {

// Parsed on the first call and shared afterwards. The result is const, so [] adds no missing key:
// the keys looked up must exist in the file.
const nlohmann::json& Vectors() {
    static const nlohmann::json vectors = [] {
        std::ifstream in(BOOTSTRAPPER_VECTORS_DIR "/crypto-and-hash.json");
        return nlohmann::json::parse(in);
    }();
    return vectors;
}

std::vector<std::byte> Pattern(std::size_t length) {
    std::vector<std::byte> bytes(length);
    // Counts 0 to 250 and starts again, so index 251 holds 0. The period is odd and does not line
    // up with power-of-two block sizes.
    for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<std::byte>(i % 251);
    return bytes;
}

std::string Hex(const Blake3Digest& digest) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (const std::uint8_t b : digest) text += {kDigits[b >> 4], kDigits[b & 0xF]};
    return text;
}

std::string HashInPieces(std::span<const std::byte> bytes, std::size_t piece) {
    Blake3Hasher hasher;
    // The minimum shortens the last piece: 3000 bytes in pieces of 1023 give 1023, 1023 and 954.
    // Empty input makes no update at all. The piece must not be 0, or the loop would never
    // advance.
    for (std::size_t at = 0; at < bytes.size(); at += piece) hasher.update(bytes.subspan(at, std::min(piece, bytes.size() - at)));
    return Hex(hasher.finalize());
}

TEST(Blake3Hasher, MatchesKnownAnswersInAnyPieces) {
    for (const auto& v : Vectors()["blake3"]["vectors"]) {
        const std::size_t length = v["length"];
        const std::vector<std::byte> bytes = Pattern(length);
        for (const std::size_t piece : {std::size_t{1} << 30, std::size_t{1}, std::size_t{1023}, std::size_t{131072}}) {
            // Single-byte pieces need one update per byte, so long inputs skip them.
            if (piece == 1 && length > 10000) continue;
            EXPECT_EQ(HashInPieces(bytes, piece), v["hash"].get<std::string>()) << length << " in pieces of " << piece;
        }
    }
}

TEST(Blake3Hasher, FinalizeLeavesTheHasherUsable) {
    const std::vector<std::byte> bytes = Pattern(3000);
    Blake3Hasher hasher;
    hasher.update(std::span(bytes).first(1000));
    const Blake3Digest early = hasher.finalize();
    EXPECT_EQ(Hex(early), HashInPieces(std::span(bytes).first(1000), 1000));
    // Continues after the first 1000 bytes; the final digest must equal that of all 3000, as if
    // the early finalize had not happened.
    hasher.update(std::span(bytes).subspan(1000));
    EXPECT_EQ(Hex(hasher.finalize()), HashInPieces(bytes, 3000));
}

TEST(Blake3Hasher, HashersOnManyThreadsAtOnceAgree) {
    const std::vector<std::byte> bytes = Pattern(1 << 20);
    const std::string expected = HashInPieces(bytes, 65536);
    std::vector<std::string> results(8);
    {
        // The jthreads join when this scope ends, so all results are written before they are
        // compared.
        std::vector<std::jthread> threads;
        for (std::size_t t = 0; t < results.size(); ++t) {
            // t is captured by value because the loop goes on changing it. Each thread writes only
            // its own element, so no lock is needed.
            threads.emplace_back([&, t] { results[t] = HashInPieces(bytes, 65536 + t); });
        }
    }
    for (const std::string& result : results) EXPECT_EQ(result, expected);
}

} // namespace
} // namespace bs::io
