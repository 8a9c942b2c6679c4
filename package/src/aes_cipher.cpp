#include "package/aes_cipher.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <vector>

#include "package/byte_source.hpp"

#include "common/errors.hpp"

namespace bs::package {
namespace {

constexpr std::size_t InputChunk = 64 * 1024;

// Decrypts the whole ciphertext below it; the final block's padding is checked at its end.
class DecryptingSource final : public ByteSource {
public:
    DecryptingSource(std::unique_ptr<ByteSource> inner, const AesCipher& cipher)
        : inner_(std::move(inner)), ctx_(EVP_CIPHER_CTX_new()), input_(InputChunk) {
        if (ctx_ == nullptr ||
            EVP_DecryptInit_ex(ctx_, EVP_aes_256_cbc(), nullptr, cipher.Key().data(), cipher.Iv().data()) != 1) {
            EVP_CIPHER_CTX_free(ctx_);
            throw InvalidOperationError("The cipher could not be initialized.");
        }
    }
    ~DecryptingSource() override { EVP_CIPHER_CTX_free(ctx_); }
    DecryptingSource(const DecryptingSource&) = delete;
    DecryptingSource& operator=(const DecryptingSource&) = delete;

    std::size_t Read(std::span<std::byte> buffer) override {
        // Output of one update may exceed its input by a block; keep the room for it.
        while (!finished_ && pending_.empty()) {
            Fill();
        }
        const std::size_t n = std::min(buffer.size(), pending_.size() - pendingPos_);
        std::copy_n(pending_.begin() + static_cast<std::ptrdiff_t>(pendingPos_), n, buffer.begin());
        pendingPos_ += n;
        if (pendingPos_ == pending_.size()) {
            pending_.clear();
            pendingPos_ = 0;
        }
        return n;
    }

private:
    void Fill() {
        const std::size_t got = inner_->Read(input_);
        pending_.resize(got + AesCipher::BlockSize);
        int out = 0;
        if (got == 0) {
            if (EVP_DecryptFinal_ex(ctx_, reinterpret_cast<unsigned char*>(pending_.data()), &out) != 1) {
                throw InvalidDataError("Padding is invalid and cannot be removed.");
            }
            finished_ = true;
        } else if (EVP_DecryptUpdate(ctx_, reinterpret_cast<unsigned char*>(pending_.data()), &out,
                                     reinterpret_cast<const unsigned char*>(input_.data()),
                                     static_cast<int>(got)) != 1) {
            throw InvalidDataError("Padding is invalid and cannot be removed.");
        }
        pending_.resize(static_cast<std::size_t>(out));
    }

    std::unique_ptr<ByteSource> inner_;
    EVP_CIPHER_CTX* ctx_;
    std::vector<std::byte> input_;
    std::vector<std::byte> pending_;
    std::size_t pendingPos_ = 0;
    bool finished_ = false;
};

} // namespace

AesCipher::AesCipher(const std::array<std::uint8_t, KeySize>& key, const std::array<std::uint8_t, BlockSize>& iv)
    : key_(key), iv_(iv) {}

AesCipher::~AesCipher() {
    OPENSSL_cleanse(key_.data(), key_.size());
    OPENSSL_cleanse(iv_.data(), iv_.size());
}

AesCipher::AesCipher(AesCipher&& other) noexcept : key_(other.key_), iv_(other.iv_) {
    OPENSSL_cleanse(other.key_.data(), other.key_.size());
    OPENSSL_cleanse(other.iv_.data(), other.iv_.size());
}

AesCipher& AesCipher::operator=(AesCipher&& other) noexcept {
    if (this != &other) {
        key_ = other.key_;
        iv_ = other.iv_;
        OPENSSL_cleanse(other.key_.data(), other.key_.size());
        OPENSSL_cleanse(other.iv_.data(), other.iv_.size());
    }
    return *this;
}

std::unique_ptr<ByteSource> AesCipher::CreateDecryptor(std::unique_ptr<ByteSource> encrypted) const {
    return std::make_unique<DecryptingSource>(std::move(encrypted), *this);
}

} // namespace bs::package
