#pragma once
// AES-256-CBC decryption with PKCS #7 padding over the source below, which it owns. The final
// block's padding is checked when the source below ends. Every cipher failure, a bad padding or a
// ciphertext that is not a whole number of blocks among them, is AccessDeniedError("Invalid
// password or corrupted file."). The cipher context wipes its key copy when released.
#include "data/byte_source.hpp"

#include <memory>
#include <span>
#include <vector>

typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;

namespace bs::data::detail {

class CipherSource final : public ByteSource {
public:
    CipherSource(std::unique_ptr<ByteSource> below, std::span<const std::byte, 32> key,
                 std::span<const std::byte, 16> iv);
    ~CipherSource() override;
    CipherSource(const CipherSource&) = delete;
    CipherSource& operator=(const CipherSource&) = delete;

    std::size_t Read(std::span<std::byte> buffer) override;

private:
    static constexpr std::size_t kChunk = 4096;
    bool Fill();

    std::unique_ptr<ByteSource> below_;
    EVP_CIPHER_CTX* ctx_ = nullptr;
    std::vector<std::byte> in_ = std::vector<std::byte>(kChunk);
    std::vector<std::byte> out_ = std::vector<std::byte>(kChunk + 32);
    std::size_t outPos_ = 0;
    std::size_t outSize_ = 0;
    bool finished_ = false;
};

} // namespace bs::data::detail
