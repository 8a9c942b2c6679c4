/*
 * Holds an AES-256 key and IV by value, wipes them on destruction and when moved from, and passes
 * them to an AesCbcSource for decryption.
 */
#include "package/aes_cipher.hpp"

#include <openssl/crypto.h>

#include "io/aes_cbc_source.hpp"

namespace bs::package {

AesCipher::AesCipher(const std::array<std::uint8_t, KeySize>& key, const std::array<std::uint8_t, BlockSize>& iv)
    : key_(key), iv_(iv) {}

AesCipher::~AesCipher() {
    // Unlike a plain memset, which the compiler may drop for a dying object, this wipe is kept.
    OPENSSL_cleanse(key_.data(), key_.size());
    OPENSSL_cleanse(iv_.data(), iv_.size());
}

AesCipher::AesCipher(AesCipher&& other) noexcept : key_(other.key_), iv_(other.iv_) {
    OPENSSL_cleanse(other.key_.data(), other.key_.size());
    OPENSSL_cleanse(other.iv_.data(), other.iv_.size());
}

AesCipher& AesCipher::operator=(AesCipher&& other) noexcept {
    // Without this test a self-move would wipe the key it has to keep.
    if (this != &other) {
        key_ = other.key_;
        iv_ = other.iv_;
        OPENSSL_cleanse(other.key_.data(), other.key_.size());
        OPENSSL_cleanse(other.iv_.data(), other.iv_.size());
    }
    return *this;
}

std::unique_ptr<io::ByteSource> AesCipher::CreateDecryptor(std::unique_ptr<io::ByteSource> encrypted) const {
    return std::make_unique<io::AesCbcSource>(std::move(encrypted), std::as_bytes(std::span(key_)),
                                              std::as_bytes(std::span(iv_)));
}

} // namespace bs::package
