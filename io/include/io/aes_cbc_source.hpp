#pragma once
// AES-256-CBC decryption with PKCS #7 padding over the source below, which it owns. The final
// block's padding is checked only when the source below ends, so a reader that stops early never
// checks it. Every cipher failure (a bad padding, a ciphertext that is not a whole number of
// blocks, a context that cannot be set up) is a CipherError, which callers may map to their own
// error. The cipher context takes its own copy of the key and wipes it when released.
#include "common/errors.hpp"
#include "io/byte_source.hpp"

#include <memory>
#include <span>
#include <vector>

typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;

namespace bs::io {

// what(): "Padding is invalid and cannot be removed." (or, for the setup, that it failed).
class CipherError : public InvalidDataError {
public:
    using InvalidDataError::InvalidDataError;
};

class AesCbcSource final : public ByteSource {
public:
    // Reads the source below at most `readSize` bytes at a time, decrypting straight into the
    // caller's buffer where it has room.
    AesCbcSource(std::unique_ptr<ByteSource> below, std::span<const std::byte, 32> key,
                 std::span<const std::byte, 16> iv, std::size_t readSize = 64 * 1024);
    ~AesCbcSource() override;
    AesCbcSource(const AesCbcSource&) = delete;
    AesCbcSource& operator=(const AesCbcSource&) = delete;

    std::size_t Read(std::span<std::byte> buffer) override;

private:
    std::size_t Decrypt(std::span<std::byte> to, std::size_t most);

    std::unique_ptr<ByteSource> below_;
    EVP_CIPHER_CTX* ctx_ = nullptr;
    std::vector<std::byte> in_;
    std::vector<std::byte> out_;
    std::size_t outPos_ = 0;
    std::size_t outSize_ = 0;
    bool finished_ = false;
};

} // namespace bs::io
