#pragma once
// PBKDF2 (RFC 8018) with HMAC-SHA-512: the key derivation of the package cipher.
#include <cstddef>
#include <span>

namespace bs::kdf {

// Fills `out` with the derived key: OpenSSL's PKCS5_PBKDF2_HMAC with EVP_sha512() (HMAC block of
// 128 bytes; longer passwords are hashed first). Thread-safe. Throws bs::ArgumentError, before
// anything is derived, when `iterations` is below 1 or a length does not fit OpenSSL's int;
// bs::Error when OpenSSL fails.
void Pbkdf2HmacSha512(std::span<const std::byte> password, std::span<const std::byte> salt,
                      int iterations, std::span<std::byte> out);

} // namespace bs::kdf
