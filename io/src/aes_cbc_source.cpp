#include "io/aes_cbc_source.hpp"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstring>

namespace bs::io {
namespace {

constexpr std::size_t kBlock = 16;
// Below this, a caller's buffer is filled from ours, so that small reads do not each reach the
// source below.
constexpr std::size_t kSmallestRead = 4096;

[[noreturn]] void ThrowCipherError(const char* message) {
    ERR_clear_error();
    throw CipherError(message);
}

unsigned char* U(std::byte* p) { return reinterpret_cast<unsigned char*>(p); }
const unsigned char* U(const std::byte* p) { return reinterpret_cast<const unsigned char*>(p); }

} // namespace

AesCbcSource::AesCbcSource(std::unique_ptr<ByteSource> below, std::span<const std::byte, 32> key,
                           std::span<const std::byte, 16> iv, std::size_t readSize)
    : below_(std::move(below)), ctx_(EVP_CIPHER_CTX_new()), in_(readSize), out_(kSmallestRead + kBlock) {
    if (ctx_ == nullptr || EVP_DecryptInit_ex(ctx_, EVP_aes_256_cbc(), nullptr, U(key.data()), U(iv.data())) != 1) {
        EVP_CIPHER_CTX_free(ctx_);
        ThrowCipherError("The cipher could not be initialized.");
    }
}

AesCbcSource::~AesCbcSource() { EVP_CIPHER_CTX_free(ctx_); }

std::size_t AesCbcSource::Read(std::span<std::byte> buffer) {
    while (outPos_ == outSize_) {
        if (finished_ || buffer.empty()) return 0;
        // A buffer with room for a read and the block the cipher holds back takes the plaintext
        // straight from the cipher; a smaller one gets it through our own buffer.
        if (buffer.size() >= kSmallestRead + kBlock) {
            const std::size_t n = Decrypt(buffer, buffer.size() - kBlock);
            if (n != 0) return n;
            continue;
        }
        outPos_ = 0;
        outSize_ = Decrypt(out_, kSmallestRead);
    }
    const std::size_t n = std::min(buffer.size(), outSize_ - outPos_);
    std::memcpy(buffer.data(), out_.data() + outPos_, n);
    outPos_ += n;
    return n;
}

// Decrypts up to `most` more bytes of ciphertext (no more than a read) into `to`, which has room
// for them and a block; at the end of the ciphertext, the final block. Returns how many bytes it
// wrote, which may be none.
std::size_t AesCbcSource::Decrypt(std::span<std::byte> to, std::size_t most) {
    const std::size_t n = below_->Read(std::span(in_).first(std::min(most, in_.size())));
    int produced = 0;
    if (n == 0) {
        finished_ = true;
        if (EVP_DecryptFinal_ex(ctx_, U(to.data()), &produced) != 1)
            ThrowCipherError("Padding is invalid and cannot be removed.");
    } else if (EVP_DecryptUpdate(ctx_, U(to.data()), &produced, U(in_.data()), static_cast<int>(n)) != 1) {
        ThrowCipherError("Padding is invalid and cannot be removed.");
    }
    return static_cast<std::size_t>(produced);
}

} // namespace bs::io
