// PBKDF2-HMAC-SHA3-512 and the Keccak-f[1600] under it, checked byte for byte against OpenSSL and
// against the independent known-answer vectors of the metadata key derivation.
#include "common/errors.hpp"
#include "data/keccak.hpp"
#include "data/pbkdf2_sha3.hpp"
#include "pbkdf2_reference.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

using bs::test::Bytes;
using bs::test::Pattern;

Bytes FromHex(const std::string& hex) {
    Bytes b(hex.size() / 2);
    for (std::size_t i = 0; i < b.size(); ++i)
        b[i] = static_cast<std::byte>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
    return b;
}

Bytes Ours(const Bytes& password, const Bytes& salt, int iterations, std::size_t length) {
    Bytes out(length);
    bs::data::Pbkdf2HmacSha3_512(password, salt, iterations, out);
    return out;
}

Bytes OpenSsl(const Bytes& password, const Bytes& salt, int iterations, std::size_t length) {
    return bs::test::OpenSslPbkdf2(password, salt, iterations, length, EVP_sha3_512());
}

// Passwords around HMAC's 72-byte block (longer ones are hashed first), salts whose block with the
// 4-byte index ends before, exactly at and after a rate block, every output length kind.
TEST(Pbkdf2HmacSha3_512, EqualsOpenSslOverInputShapes) {
    bs::test::ExpectEqualsOverShapes(Ours, OpenSsl, {.PasswordSizes = {0, 1, 71, 72, 73, 200},
                                                     .SaltSizes = {0, 16, 67, 68, 69, 150},
                                                     .Iterations = {1, 2, 3, 7},
                                                     .Lengths = {32, 64, 100}});
}

TEST(Pbkdf2HmacSha3_512, EqualsOpenSslOverManyIterationsAndOddLengths) {
    const Bytes password = Pattern(50, 3);
    const Bytes salt = Pattern(16, 4);
    EXPECT_EQ(Ours(password, salt, 4099, 32), OpenSsl(password, salt, 4099, 32));
    for (const std::size_t length : {1, 63, 65, 128, 129}) {
        SCOPED_TRACE(length);
        EXPECT_EQ(Ours(password, salt, 5, length), OpenSsl(password, salt, 5, length));
    }
}

TEST(Pbkdf2HmacSha3_512, MatchesMetadataKeyVectors) {
    std::ifstream file(BOOTSTRAPPER_VECTORS_DIR "/crypto-and-hash.json");
    ASSERT_TRUE(file) << "vector file missing";
    const auto kdf = nlohmann::json::parse(file).at("metaKdf");
    ASSERT_EQ(kdf.at("algorithm"), "PBKDF2-HMAC-SHA3-512");
    const int iterations = kdf.at("iterations");
    const std::size_t length = kdf.at("length");
    ASSERT_FALSE(kdf.at("vectors").empty());
    for (const auto& v : kdf.at("vectors")) {
        const std::string password = v.at("password");
        SCOPED_TRACE(password);
        const Bytes utf8 = FromHex(v.at("passwordUtf8"));
        ASSERT_EQ(utf8,
                  Bytes(reinterpret_cast<const std::byte*>(password.data()),
                        reinterpret_cast<const std::byte*>(password.data() + password.size())));
        EXPECT_EQ(Ours(utf8, FromHex(v.at("salt")), iterations, length), FromHex(v.at("key")));
    }
}

TEST(Pbkdf2HmacSha3_512, RejectsIterationCountsBelowOne) {
    Bytes out(32, std::byte{0x5a});
    for (const int iterations : {0, -1, -600000}) {
        EXPECT_THROW(bs::data::Pbkdf2HmacSha3_512(Pattern(8, 5), Pattern(16, 6), iterations, out),
                     bs::ArgumentError);
    }
    EXPECT_EQ(out, Bytes(32, std::byte{0x5a}));
}

// One permutation is one SHA3-512 of a message that fits one rate block with its padding; both
// forms of the permutation give it.
TEST(KeccakF1600, OnePermutationGivesOpenSslSha3_512OfShortMessages) {
    for (const auto permute : {&bs::data::KeccakF1600, &bs::data::KeccakF1600Portable}) {
        for (const std::size_t size : {0, 3, 64, 71}) {
            SCOPED_TRACE(size);
            const Bytes message = Pattern(size, 7);
            bs::data::KeccakState state{};
            for (std::size_t i = 0; i < size; ++i)
                state[i / 8] ^= std::uint64_t{std::to_integer<std::uint8_t>(message[i])}
                                << (8 * (i % 8));
            state[size / 8] ^= std::uint64_t{0x06} << (8 * (size % 8));
            state[8] ^= std::uint64_t{0x80} << 56;
            permute(state);
            Bytes ours(64);
            for (std::size_t i = 0; i < ours.size(); ++i)
                ours[i] = static_cast<std::byte>(state[i / 8] >> (8 * (i % 8)));
            Bytes expected(64);
            unsigned int n = 0;
            ASSERT_EQ(
                EVP_Digest(message.data(), size, reinterpret_cast<unsigned char*>(expected.data()), &n,
                           EVP_sha3_512(), nullptr),
                1);
            EXPECT_EQ(ours, expected);
        }
    }
}

// The digest above shows only a third of the state; the two forms agree on all of it, lanes kept
// complemented in one of them included.
TEST(KeccakF1600, BothFormsAgreeOnTheWholeState) {
    bs::data::KeccakState a{};
    for (std::size_t i = 0; i < a.size(); ++i) a[i] = 0x9e3779b97f4a7c15ULL * (i + 1);
    bs::data::KeccakState b = a;
    for (int i = 0; i < 3; ++i) {
        bs::data::KeccakF1600(a);
        bs::data::KeccakF1600Portable(b);
        EXPECT_EQ(a, b) << "after " << i + 1 << " permutations";
    }
}

} // namespace
