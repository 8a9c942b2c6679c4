#pragma once
// PBKDF2 (RFC 8018) with HMAC-SHA3-512: the key derivation of the encrypted metadata files.
#include <cstddef>
#include <span>

namespace bs::data {

// Fills `out` with the derived key: the same bytes as OpenSSL's PKCS5_PBKDF2_HMAC with
// EVP_sha3_512() (HMAC block of 72 bytes; longer passwords are hashed first). Costs two
// Keccak-f[1600] permutations per iteration and output block of 64 bytes. Thread-safe, allocates
// nothing, wipes its intermediate state. Throws bs::ArgumentError when `iterations` is below 1
// or `out` needs more than 2^32 - 1 blocks.
void Pbkdf2HmacSha3_512(std::span<const std::byte> password, std::span<const std::byte> salt,
                        int iterations, std::span<std::byte> out);

} // namespace bs::data
