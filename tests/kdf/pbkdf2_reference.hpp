#pragma once
// What the key-derivation tests compare with: reproducible byte patterns as inputs, and OpenSSL's
// PBKDF2 as the reference, and the check of a derivation against it over a table of input sizes.
// Test programs that include this link OpenSSL.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <vector>

namespace bs::test {

using Bytes = std::vector<std::byte>;

// `size` bytes that differ with `seed` and along their length.
inline Bytes Pattern(std::size_t size, unsigned seed) {
    Bytes b(size);
    for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<std::byte>(i * 37 + seed * 101 + 11);
    return b;
}

// OpenSSL's PKCS5_PBKDF2_HMAC with `digest`; a failure of the call fails the test.
inline Bytes OpenSslPbkdf2(const Bytes& password, const Bytes& salt, int iterations, std::size_t length,
                           const EVP_MD* digest) {
    Bytes out(length);
    const int ok = PKCS5_PBKDF2_HMAC(
        reinterpret_cast<const char*>(password.data()), static_cast<int>(password.size()),
        reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()), iterations,
        digest, static_cast<int>(length), reinterpret_cast<unsigned char*>(out.data()));
    EXPECT_EQ(ok, 1);
    return out;
}

using Pbkdf2 = std::function<Bytes(const Bytes& password, const Bytes& salt, int iterations, std::size_t length)>;

// The input sizes a derivation is checked over: every combination of them.
struct Pbkdf2Shapes {
    std::initializer_list<std::size_t> PasswordSizes;
    std::initializer_list<std::size_t> SaltSizes;
    std::initializer_list<int> Iterations;
    std::initializer_list<std::size_t> Lengths;
};

// Expects `ours` to give OpenSSL's bytes for every combination of `shapes`.
inline void ExpectEqualsOverShapes(const Pbkdf2& ours, const Pbkdf2& openSsl, const Pbkdf2Shapes& shapes) {
    for (const std::size_t passwordSize : shapes.PasswordSizes) {
        for (const std::size_t saltSize : shapes.SaltSizes) {
            for (const int iterations : shapes.Iterations) {
                for (const std::size_t length : shapes.Lengths) {
                    SCOPED_TRACE(testing::Message()
                                 << "password " << passwordSize << ", salt " << saltSize
                                 << ", iterations " << iterations << ", length " << length);
                    const Bytes password = Pattern(passwordSize, 1);
                    const Bytes salt = Pattern(saltSize, 2);
                    EXPECT_EQ(ours(password, salt, iterations, length), openSsl(password, salt, iterations, length));
                }
            }
        }
    }
}

} // namespace bs::test
