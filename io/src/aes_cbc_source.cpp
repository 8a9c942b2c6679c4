#include "io/aes_cbc_source.hpp"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstring>

namespace bs::io {
namespace {

constexpr std::size_t kBlock = 16;

[[noreturn]] void ThrowCipherError(const char* message) {
    ERR_clear_error();
    throw CipherError(message);
}

unsigned char* U(std::byte* p) { return reinterpret_cast<unsigned char*>(p); }
const unsigned char* U(const std::byte* p) { return reinterpret_cast<const unsigned char*>(p); }

} // namespace

AesCbcSource::AesCbcSource(std::unique_ptr<ByteSource> below, std::span<const std::byte, 32> key,
                           std::span<const std::byte, 16> iv, std::size_t readSize)
    : below_(std::move(below)), ctx_(EVP_CIPHER_CTX_new()), in_(readSize), out_(readSize + kBlock) {
    if (ctx_ == nullptr || EVP_DecryptInit_ex(ctx_, EVP_aes_256_cbc(), nullptr, U(key.data()), U(iv.data())) != 1) {
        EVP_CIPHER_CTX_free(ctx_);
        ThrowCipherError("The cipher could not be initialized.");
    }
}

AesCbcSource::~AesCbcSource() { EVP_CIPHER_CTX_free(ctx_); }

std::size_t AesCbcSource::Read(std::span<std::byte> buffer) {
    while (outPos_ == outSize_) {
        if (finished_ || buffer.empty()) return 0;
        Fill();
    }
    const std::size_t n = std::min(buffer.size(), outSize_ - outPos_);
    std::memcpy(buffer.data(), out_.data() + outPos_, n);
    outPos_ += n;
    return n;
}

// Decrypts the next chunk of ciphertext; at the end of the ciphertext, the final block.
void AesCbcSource::Fill() {
    outPos_ = 0;
    outSize_ = 0;
    const std::size_t n = below_->Read(in_);
    int produced = 0;
    if (n == 0) {
        finished_ = true;
        if (EVP_DecryptFinal_ex(ctx_, U(out_.data()), &produced) != 1)
            ThrowCipherError("Padding is invalid and cannot be removed.");
    } else if (EVP_DecryptUpdate(ctx_, U(out_.data()), &produced, U(in_.data()), static_cast<int>(n)) != 1) {
        ThrowCipherError("Padding is invalid and cannot be removed.");
    }
    outSize_ = static_cast<std::size_t>(produced);
}

} // namespace bs::io
