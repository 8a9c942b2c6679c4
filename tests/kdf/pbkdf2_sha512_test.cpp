// PBKDF2-HMAC-SHA-512, OpenSSL's, as the package cipher reaches it: the arguments arrive where
// OpenSSL expects them, and the refusals come before anything is derived.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "common/errors.hpp"
#include "kdf/pbkdf2_sha512.hpp"
#include "pbkdf2_reference.hpp"

namespace {

using bs::test::Bytes;
using bs::test::Pattern;

Bytes Ours(const Bytes& password, const Bytes& salt, int iterations, std::size_t length) {
    Bytes out(length);
    bs::kdf::Pbkdf2HmacSha512(password, salt, iterations, out);
    return out;
}

Bytes OpenSsl(const Bytes& password, const Bytes& salt, int iterations, std::size_t length) {
    return bs::test::OpenSslPbkdf2(password, salt, iterations, length, EVP_sha512());
}

// Passwords on both sides of HMAC's 128-byte block, the package salt's 64 bytes, the key and IV
// lengths and one past a 64-byte block.
TEST(Pbkdf2HmacSha512, EqualsOpenSslOverInputShapes) {
    bs::test::ExpectEqualsOverShapes(Ours, OpenSsl, {.PasswordSizes = {0, 1, 128, 129},
                                                     .SaltSizes = {0, 64},
                                                     .Iterations = {1, 2, 1000},
                                                     .Lengths = {16, 32, 65}});
}

TEST(Pbkdf2HmacSha512, RejectsIterationCountsBelowOne) {
    Bytes out(32, std::byte{0x5a});
    for (const int iterations : {0, -1, -50000}) {
        EXPECT_THROW(bs::kdf::Pbkdf2HmacSha512(Pattern(8, 5), Pattern(16, 6), iterations, out),
                     bs::ArgumentError);
    }
    EXPECT_EQ(out, Bytes(32, std::byte{0x5a}));
}

} // namespace
