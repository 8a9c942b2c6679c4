#pragma once
// PBKDF2 (RFC 8018) with HMAC-SHA-512: the key derivation of the package cipher.
#include <cstddef>
#include <span>

namespace bs::package {

// Fills `out` with the derived key: the same bytes as OpenSSL's PKCS5_PBKDF2_HMAC with
// EVP_sha512() (HMAC block of 128 bytes; longer passwords are hashed first). Costs two SHA-512
// compressions per iteration and output block of 64 bytes. Thread-safe, allocates nothing, wipes
// its intermediate state. Throws bs::ArgumentError when `iterations` is below 1 or `out` needs
// more than 2^32 - 1 blocks.
void Pbkdf2HmacSha512(std::span<const std::byte> password, std::span<const std::byte> salt,
                      int iterations, std::span<std::byte> out);

} // namespace bs::package
