#pragma once
// PBKDF2 (RFC 8018) with HMAC-SHA3-512: the key derivation of the encrypted metadata files.
#include <cstddef>
#include <span>

#include "kdf/keccak.hpp"

namespace bs::kdf {

// Fills `out` with the derived key: the same bytes as OpenSSL's PKCS5_PBKDF2_HMAC with
// EVP_sha3_512() (HMAC block of 72 bytes; longer passwords are hashed first), on our own
// Keccak-f[1600] in its fastest form. Costs two permutations per iteration and output block of 64
// bytes. Thread-safe, allocates nothing. Before it returns it wipes every copy of the key's state
// it made, the stack its permutations used included. Throws bs::ArgumentError, before anything is
// derived, when `iterations` is below 1 or `out` needs more than 2^32 - 1 blocks.
void Pbkdf2HmacSha3_512(std::span<const std::byte> password, std::span<const std::byte> salt,
                        int iterations, std::span<std::byte> out);

// The same on the permutation in `form` (tests run every form). Throws bs::ArgumentError as above,
// and when KeccakFormRuns(form) is false.
void Pbkdf2HmacSha3_512(KeccakForm form, std::span<const std::byte> password,
                        std::span<const std::byte> salt, int iterations, std::span<std::byte> out);

} // namespace bs::kdf
