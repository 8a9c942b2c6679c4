// The AES-256-CBC source against OpenSSL's own encryption: plaintext, and where the padding is
// checked.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <array>
#include <vector>

#include "io/aes_cbc_source.hpp"
#include "test_sources.hpp"

namespace bs::io {
namespace {

using test::ReadAll;
using test::ScriptedSource;

// The elements not listed are zero. Fixed values make each run encrypt to the same bytes.
constexpr std::array<std::byte, 32> Key{std::byte{1}, std::byte{2}, std::byte{3}};
constexpr std::array<std::byte, 16> Iv{std::byte{9}, std::byte{8}};

std::string Encrypt(const std::string& plain) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // The padding adds 1 to 16 bytes: 15 bytes of plaintext give 16 of ciphertext, and 16 give 32.
    // The extra 16 therefore always suffice, and the resize below cuts off what was not used.
    std::string out(plain.size() + 16, '\0');
    int n = 0;
    int last = 0;
    EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, reinterpret_cast<const unsigned char*>(Key.data()),
                       reinterpret_cast<const unsigned char*>(Iv.data()));
    EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &n,
                      reinterpret_cast<const unsigned char*>(plain.data()), static_cast<int>(plain.size()));
    // Writes the padded last block behind the n bytes that EncryptUpdate has already stored.
    EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + n, &last);
    EVP_CIPHER_CTX_free(ctx);
    out.resize(static_cast<std::size_t>(n + last));
    return out;
}

std::unique_ptr<AesCbcSource> Over(std::string ciphertext, std::size_t step = 4099) {
    return std::make_unique<AesCbcSource>(std::make_unique<ScriptedSource>(std::move(ciphertext), step), Key, Iv);
}

std::string Plain(std::size_t size) {
    std::string text(size, '\0');
    // The cast keeps the low byte: i = 16 gives 2096 >> 3 = 262, stored as 6.
    for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>(i * 131 >> 3);
    return text;
}

TEST(AesCbcSource, DecryptsAnySizeInAnyPieces) {
    // The small sizes lie around the 16-byte cipher block; size 0 still encrypts to one block,
    // which is all padding.
    for (const std::size_t size : {0, 1, 15, 16, 17, 70000, 200003}) {
        // Neither 1 nor 65541 is a multiple of 16, so these steps do not line up with the cipher
        // blocks.
        for (const std::size_t step : {1, 16, 65536 + 5}) {
            // Reads smaller than the cipher's own, and reads large enough to be decrypted into.
            for (const std::size_t read : {777, 4096 + 16, 65536 + 16, 262144}) {
                auto source = Over(Encrypt(Plain(size)), step);
                EXPECT_EQ(ReadAll(*source, read), Plain(size)) << size << " in steps of " << step << ", reads of " << read;
            }
        }
    }
}

// Whole blocks filled one after another, as the read-ahead does: each block's last reads are the
// small ones, and what the cipher decrypted past them starts the next block.
TEST(AesCbcSource, FillsWholeBlocksOneAfterAnother) {
    const std::string plain = Plain(300001);
    for (const std::size_t blockSize : {4096 + 17, 100000, 262144}) {
        auto source = Over(Encrypt(plain));
        std::string out;
        std::vector<std::byte> block(blockSize);
        // The last block may be filled only in part: 300001 bytes in blocks of 100000 give three
        // full ones and one of a single byte. A count of 0 ends the loop.
        while (const std::size_t n = ReadFull(*source, block)) {
            out.append(reinterpret_cast<const char*>(block.data()), n);
        }
        EXPECT_EQ(out, plain) << "blocks of " << blockSize;
    }
}

TEST(AesCbcSource, EveryCipherFailureIsACipherError) {
    const std::string good = Encrypt(Plain(5000));
    std::string badPadding = good;
    badPadding.back() = static_cast<char>(badPadding.back() ^ 1);
    // 5000 bytes encrypt to 5008. The cases are a changed last block, 5007 bytes (no multiple of
    // 16) and 7 bytes (less than one block); all three must give the same error text.
    for (const std::string& bad : {badPadding, good.substr(0, good.size() - 1), good.substr(0, 7)}) {
        auto source = Over(bad);
        EXPECT_THAT([&] { ReadAll(*source); },
                    ::testing::ThrowsMessage<CipherError>("Padding is invalid and cannot be removed."))
            << bad.size() << " bytes";
    }
}

TEST(AesCbcSource, PaddingIsCheckedOnlyAtTheEndOfTheCiphertext) {
    std::string bad = Encrypt(Plain(100000));
    bad.back() = static_cast<char>(bad.back() ^ 1);
    auto source = Over(bad);
    std::string front(50000, '\0');
    // 100000 bytes encrypt to 100016, and only the last 16 are damaged. The first 50000 must
    // arrive without an error, which a check of the whole ciphertext up front would prevent.
    ASSERT_EQ(ReadFull(*source, std::as_writable_bytes(std::span(front))), front.size());
    EXPECT_EQ(front, Plain(50000));
}

} // namespace
} // namespace bs::io
