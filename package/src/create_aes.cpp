#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <array>

#include "common/errors.hpp"
#include "common/text.hpp"
#include "package/package_utilities.hpp"

namespace bs::package {
namespace {

constexpr int Iterations = 50000;

using Salt = std::array<std::uint8_t, SHA512_DIGEST_LENGTH>;

Salt Sha512(const void* data, std::size_t size) {
    Salt out{};
    SHA512(static_cast<const unsigned char*>(data), size, out.data());
    return out;
}

template <std::size_t N>
void Pbkdf2(const std::string& password, const Salt& salt, std::array<std::uint8_t, N>& out) {
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                          static_cast<int>(salt.size()), Iterations, EVP_sha512(), static_cast<int>(N),
                          out.data()) != 1) {
        throw InvalidOperationError("The package key could not be derived.");
    }
}

} // namespace

AesCipher PackageUtilities::CreateAes(const std::string& password, const std::string& ivString) {
    // One provider serves every platform, so both names derive through the same code.
    return CreateAesDefault(password, ivString);
}

AesCipher PackageUtilities::CreateAesDefault(const std::string& password, const std::string& ivString) {
    Salt keySalt = Sha512(password.data(), password.size());
    Salt ivSalt = IsBlank(ivString) ? Sha512(keySalt.data(), keySalt.size())
                                    : Sha512(ivString.data(), ivString.size());
    std::array<std::uint8_t, AesCipher::KeySize> key{};
    std::array<std::uint8_t, AesCipher::BlockSize> iv{};
    Pbkdf2(password, keySalt, key);
    Pbkdf2(ivString, ivSalt, iv);
    AesCipher cipher(key, iv);
    OPENSSL_cleanse(key.data(), key.size());
    OPENSSL_cleanse(iv.data(), iv.size());
    OPENSSL_cleanse(keySalt.data(), keySalt.size());
    OPENSSL_cleanse(ivSalt.data(), ivSalt.size());
    return cipher;
}

} // namespace bs::package
