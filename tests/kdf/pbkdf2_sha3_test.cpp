// PBKDF2-HMAC-SHA3-512 on every Keccak form, checked byte for byte against OpenSSL and against the
// independent known-answer vectors of the metadata key derivation.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include <fstream>
#include <string>

#include "common/errors.hpp"
#include "kdf/pbkdf2_sha3.hpp"
#include "keccak_forms.hpp"
#include "pbkdf2_reference.hpp"

namespace {

using bs::test::Bytes;
using bs::test::Pattern;

// Runs the derivation under test and a reference on the same inputs and compares whole outputs.
// The fixture takes the Keccak form from the test parameter, and its wrapper lets the shared shape
// loop call it beside OpenSSL's derivation. Known answers come from a JSON file whose hex fields
// are decoded here, and the last test leaves the choice of form to the library.
Bytes FromHex(const std::string& hex) {
    Bytes b(hex.size() / 2);
    // Two digits make one byte: "0aff" gives 0x0a and 0xff. An odd last digit is dropped by the
    // halved size, and a pair such as "zz" makes stoi throw.
    for (std::size_t i = 0; i < b.size(); ++i)
        b[i] = static_cast<std::byte>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
    return b;
}

Bytes OpenSsl(const Bytes& password, const Bytes& salt, int iterations, std::size_t length) {
    return bs::test::OpenSslPbkdf2(password, salt, iterations, length, EVP_sha3_512());
}

class Pbkdf2HmacSha3_512Form : public bs::test::KeccakFormTest {
protected:
    Bytes Ours(const Bytes& password, const Bytes& salt, int iterations, std::size_t length) const {
        // The size of the output buffer is what tells the derivation how many bytes to give.
        Bytes out(length);
        bs::kdf::Pbkdf2HmacSha3_512(GetParam(), password, salt, iterations, out);
        return out;
    }
    bs::test::Pbkdf2 OursFn() const {
        // Captures the fixture, so the function must not outlive the running test.
        return [this](const Bytes& p, const Bytes& s, int i, std::size_t n) { return Ours(p, s, i, n); };
    }
};
INSTANTIATE_TEST_SUITE_P(Forms, Pbkdf2HmacSha3_512Form, bs::test::kEveryKeccakForm, bs::test::KeccakFormName);

// Passwords around HMAC's 72-byte block (longer ones are hashed first), salts whose block with the
// 4-byte index ends before, exactly at and after a rate block, every output length kind.
TEST_P(Pbkdf2HmacSha3_512Form, EqualsOpenSslOverInputShapes) {
    // A 68-byte salt and the 4-byte index fill the 72-byte rate block exactly; 67 and 69 fall on
    // either side. Length 100 takes one whole 64-byte block and 36 bytes of a second.
    bs::test::ExpectEqualsOverShapes(OursFn(), OpenSsl, {.PasswordSizes = {0, 1, 71, 72, 73, 200},
                                                         .SaltSizes = {0, 16, 67, 68, 69, 150},
                                                         .Iterations = {1, 2, 3, 7},
                                                         .Lengths = {32, 64, 100}});
}

TEST_P(Pbkdf2HmacSha3_512Form, EqualsOpenSslOverManyIterationsAndOddLengths) {
    const Bytes password = Pattern(50, 3);
    const Bytes salt = Pattern(16, 4);
    EXPECT_EQ(Ours(password, salt, 4099, 32), OpenSsl(password, salt, 4099, 32));
    // 1 and 63 cut the first block short, 65 needs one byte of a second, 128 is exactly two blocks
    // and 129 starts a third.
    for (const std::size_t length : {1, 63, 65, 128, 129}) {
        SCOPED_TRACE(length);
        EXPECT_EQ(Ours(password, salt, 5, length), OpenSsl(password, salt, 5, length));
    }
}

TEST_P(Pbkdf2HmacSha3_512Form, MatchesMetadataKeyVectors) {
    std::ifstream file(BOOTSTRAPPER_VECTORS_DIR "/crypto-and-hash.json");
    ASSERT_TRUE(file) << "vector file missing";
    const auto kdf = nlohmann::json::parse(file).at("metaKdf");
    ASSERT_EQ(kdf.at("algorithm"), "PBKDF2-HMAC-SHA3-512");
    const int iterations = kdf.at("iterations");
    const std::size_t length = kdf.at("length");
    // An empty list would let the loop below pass without checking a key.
    ASSERT_FALSE(kdf.at("vectors").empty());
    for (const auto& v : kdf.at("vectors")) {
        const std::string password = v.at("password");
        SCOPED_TRACE(password);
        const Bytes utf8 = FromHex(v.at("passwordUtf8"));
        // Checks the file's text against its own hex first, so a faulty vector is not mistaken for
        // a wrong derivation.
        ASSERT_EQ(utf8, Bytes(reinterpret_cast<const std::byte*>(password.data()),
                              reinterpret_cast<const std::byte*>(password.data() + password.size())));
        EXPECT_EQ(Ours(utf8, FromHex(v.at("salt")), iterations, length), FromHex(v.at("key")));
    }
}

TEST_P(Pbkdf2HmacSha3_512Form, RejectsIterationCountsBelowOne) {
    // A non-zero fill makes any write visible, even zeroing, when the buffer is compared after the
    // three refusals.
    Bytes out(32, std::byte{0x5a});
    for (const int iterations : {0, -1, -600000}) {
        EXPECT_THROW(bs::kdf::Pbkdf2HmacSha3_512(GetParam(), Pattern(8, 5), Pattern(16, 6), iterations, out),
                     bs::ArgumentError);
    }
    EXPECT_EQ(out, Bytes(32, std::byte{0x5a}));
}

// The form the library picks gives the same key as every form.
TEST(Pbkdf2HmacSha3_512, FastestFormGivesOpenSslsKey) {
    const Bytes password = Pattern(20, 8);
    const Bytes salt = Pattern(16, 9);
    Bytes out(32);
    bs::kdf::Pbkdf2HmacSha3_512(password, salt, 100, out);
    EXPECT_EQ(out, OpenSsl(password, salt, 100, 32));
}

} // namespace
