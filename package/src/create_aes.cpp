/*
 * Derives an AES key and IV from two strings with PBKDF2-HMAC-SHA512 and builds the cipher from
 * them. Both salts are SHA-512 digests computed from the inputs, so the same strings give the same
 * key and IV again.
 */
#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <array>
#include <exception>
#include <span>
#include <thread>

#include "common/text.hpp"
#include "kdf/pbkdf2_sha512.hpp"
#include "package/package_utilities.hpp"

namespace bs::package {
namespace {

// Changing this count changes every derived key and IV, so data encrypted before would no longer
// decrypt.
constexpr int Iterations = 50000;

using Salt = std::array<std::uint8_t, SHA512_DIGEST_LENGTH>;

Salt Sha512(const void* data, std::size_t size) {
    Salt out{};
    SHA512(static_cast<const unsigned char*>(data), size, out.data());
    return out;
}

template <std::size_t N>
void Pbkdf2(const std::string& password, const Salt& salt, std::array<std::uint8_t, N>& out) {
    kdf::Pbkdf2HmacSha512(std::as_bytes(std::span(password)), std::as_bytes(std::span(salt)), Iterations,
                     std::as_writable_bytes(std::span(out)));
}

} // namespace

AesCipher PackageUtilities::CreateAes(const std::string& password, const std::string& ivString) {
    // One provider serves every platform, so both names derive through the same code.
    return CreateAesDefault(password, ivString);
}

AesCipher PackageUtilities::CreateAesDefault(const std::string& password, const std::string& ivString) {
    Salt keySalt = Sha512(password.data(), password.size());
    // With a blank ivString the IV's salt is the hash of the key salt, and so depends on the
    // password.
    Salt ivSalt = IsBlank(ivString) ? Sha512(keySalt.data(), keySalt.size())
                                    : Sha512(ivString.data(), ivString.size());
    std::array<std::uint8_t, AesCipher::KeySize> key{};
    std::array<std::uint8_t, AesCipher::BlockSize> iv{};
    // The two derivations are independent and equally long: the IV's runs on a second thread.
    std::exception_ptr ivError;
    {
        std::jthread ivThread([&] {
            try {
                // An exception leaving the thread's function would end the process, so it is
                // carried out in ivError.
                Pbkdf2(ivString, ivSalt, iv);
            } catch (...) {
                ivError = std::current_exception();
            }
        });
        // The end of this block joins the thread, so iv and ivError are settled before they are
        // read below.
        Pbkdf2(password, keySalt, key);
    }
    if (ivError) std::rethrow_exception(ivError);
    AesCipher cipher(key, iv);
    OPENSSL_cleanse(key.data(), key.size());
    OPENSSL_cleanse(iv.data(), iv.size());
    OPENSSL_cleanse(keySalt.data(), keySalt.size());
    OPENSSL_cleanse(ivSalt.data(), ivSalt.size());
    return cipher;
}

} // namespace bs::package
