#include "data/pbkdf2_sha3.hpp"

#include "common/errors.hpp"

#include <openssl/evp.h>

namespace bs::data {

void Pbkdf2HmacSha3_512(std::span<const std::byte> password, std::span<const std::byte> salt,
                        int iterations, std::span<std::byte> out) {
    if (iterations < 1) throw ArgumentError("iterations");
    const int ok = PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(password.data()),
                                     static_cast<int>(password.size()),
                                     reinterpret_cast<const unsigned char*>(salt.data()),
                                     static_cast<int>(salt.size()), iterations, EVP_sha3_512(),
                                     static_cast<int>(out.size()),
                                     reinterpret_cast<unsigned char*>(out.data()));
    if (ok != 1) throw Error("Key derivation failed.");
}

} // namespace bs::data
