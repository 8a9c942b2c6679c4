// PBKDF2-HMAC-SHA-512 and the SHA-512 compression under it, checked byte for byte against OpenSSL.
#include "common/errors.hpp"
#include "pbkdf2_sha512.hpp"
#include "sha512_compress.hpp"
#include "pbkdf2_reference.hpp"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <cstdint>
#include <vector>

namespace {

using bs::test::Bytes;
using bs::test::Pattern;

Bytes Ours(const Bytes& password, const Bytes& salt, int iterations, std::size_t length) {
    Bytes out(length);
    bs::package::Pbkdf2HmacSha512(password, salt, iterations, out);
    return out;
}

Bytes OpenSsl(const Bytes& password, const Bytes& salt, int iterations, std::size_t length) {
    return bs::test::OpenSslPbkdf2(password, salt, iterations, length, EVP_sha512());
}

// Passwords around HMAC's 128-byte block (longer ones are hashed first, 112 is where a hashed
// password's own padding needs a second block); salts whose first message ends inside, at and past
// one block; output lengths that cut, fill and overrun a 64-byte block.
TEST(Pbkdf2HmacSha512, EqualsOpenSslOverInputShapes) {
    bs::test::ExpectEqualsOverShapes(Ours, OpenSsl, {.PasswordSizes = {0, 1, 111, 112, 127, 128, 129, 300},
                                                     .SaltSizes = {0, 1, 64, 200},
                                                     .Iterations = {1, 2, 1000},
                                                     .Lengths = {1, 16, 32, 64, 65, 130}});
}

// Salt lengths at every edge of the first message's padding: salt, index and the 0x80 byte end
// just before, at and after the point where the 16-byte length no longer fits in the block.
TEST(Pbkdf2HmacSha512, EqualsOpenSslAtThePaddingEdges) {
    const Bytes password = Pattern(20, 3);
    for (const std::size_t saltSize : {106, 107, 108, 123, 124, 125, 234, 235, 236, 252}) {
        SCOPED_TRACE(saltSize);
        const Bytes salt = Pattern(saltSize, 4);
        EXPECT_EQ(Ours(password, salt, 3, 64), OpenSsl(password, salt, 3, 64));
    }
}

TEST(Pbkdf2HmacSha512, RejectsIterationCountsBelowOne) {
    Bytes out(32, std::byte{0x5a});
    for (const int iterations : {0, -1, -50000}) {
        EXPECT_THROW(bs::package::Pbkdf2HmacSha512(Pattern(8, 5), Pattern(16, 6), iterations, out),
                     bs::ArgumentError);
    }
    EXPECT_EQ(out, Bytes(32, std::byte{0x5a}));
}

// One compression from the initial value is SHA-512 of a message that fits one block with its
// padding (up to 111 bytes).
TEST(Sha512Compress, OneBlockGivesOpenSslSha512OfShortMessages) {
    for (const std::size_t size : {0, 3, 64, 111}) {
        SCOPED_TRACE(size);
        const Bytes message = Pattern(size, 7);
        bs::package::Sha512Block block{};
        for (std::size_t i = 0; i < size; ++i)
            block[i / 8] |= std::uint64_t{std::to_integer<std::uint8_t>(message[i])}
                            << (8 * (7 - i % 8));
        block[size / 8] |= std::uint64_t{0x80} << (8 * (7 - size % 8));
        block[15] = size * 8;
        bs::package::Sha512State state = bs::package::kSha512Initial;
        bs::package::Sha512Compress(state, block);
        Bytes ours(64);
        for (std::size_t i = 0; i < ours.size(); ++i)
            ours[i] = static_cast<std::byte>(state[i / 8] >> (8 * (7 - i % 8)));
        Bytes expected(64);
        SHA512(reinterpret_cast<const unsigned char*>(message.data()), size,
               reinterpret_cast<unsigned char*>(expected.data()));
        EXPECT_EQ(ours, expected);
    }
}

} // namespace
