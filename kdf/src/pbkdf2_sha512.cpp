/*
 * Derives a key with OpenSSL's PBKDF2 over HMAC-SHA-512, turning bad arguments and library failure
 * into exceptions.
 */
#include "kdf/pbkdf2_sha512.hpp"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <limits>

#include "common/errors.hpp"

namespace bs::kdf {

void Pbkdf2HmacSha512(std::span<const std::byte> password, std::span<const std::byte> salt,
                      int iterations, std::span<std::byte> out) {
    if (iterations < 1) throw ArgumentError("The iteration count must be at least 1.");
    constexpr std::size_t kLimit = std::numeric_limits<int>::max();
    // OpenSSL takes lengths as int: without this check a password of 2^32 + 8 bytes would be cast
    // to length 8.
    if (password.size() > kLimit || salt.size() > kLimit || out.size() > kLimit)
        throw ArgumentError("The password, salt or derived key is too long.");
    if (PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(password.data()), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                          iterations, EVP_sha512(), static_cast<int>(out.size()),
                          reinterpret_cast<unsigned char*>(out.data())) != 1) {
        // OpenSSL's error queue is per thread; entries left here could be mistaken for a later
        // call's failure.
        ERR_clear_error();
        throw Error("The key derivation failed.");
    }
}

} // namespace bs::kdf
