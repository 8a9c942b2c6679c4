#include "data/encrypted_metadata.hpp"

#include "common/errors.hpp"
#include "data/metadata_key_prefetch.hpp"
#include "io/aes_cbc_source.hpp"
#include "io/brotli_source.hpp"
#include "io/file_source.hpp"
#include "kdf/pbkdf2_sha3.hpp"
#include "platform/input_file.hpp"

#include <openssl/crypto.h>

namespace bs::data {
namespace {

// The file is read 4096 bytes at a time, so a stop ends the read of a large document promptly.
constexpr std::size_t kReadSize = 4096;

// Zero-fills the key material of one read when the read ends, however it ends.
class Wipe final {
public:
    explicit Wipe(MetadataKeyMaterial& material) : m_(material) {}
    ~Wipe() {
        if (m_.KeyDerived) OPENSSL_cleanse(m_.Key.data(), m_.Key.size());
        OPENSSL_cleanse(m_.Salt.data(), m_.Salt.size());
        OPENSSL_cleanse(m_.Iv.data(), m_.Iv.size());
    }
    Wipe(const Wipe&) = delete;
    Wipe& operator=(const Wipe&) = delete;

private:
    MetadataKeyMaterial& m_;
};

} // namespace

void DeriveKey(std::string_view password, std::span<const std::byte> salt, int iterations,
               std::span<std::byte, 32> key) {
    DeriveKeyPortable(password, salt, iterations, key);
}

void DeriveKeyPortable(std::string_view password, std::span<const std::byte> salt, int iterations,
                       std::span<std::byte> key) {
    kdf::Pbkdf2HmacSha3_512(std::as_bytes(std::span<const char>(password.data(), password.size())), salt, iterations, key);
}

void ReadEncryptedDocument(const std::filesystem::path& path, std::string_view password,
                           std::string_view notFoundMessage, const std::function<void(io::ByteSource&)>& parse,
                           std::stop_token stop, MetadataKeyMaterial& material,
                           MetadataKeyPrefetch* prefetch) {
    if (!platform::FileExists(path)) throw NotFoundError(std::string(notFoundMessage));

    auto file = std::make_unique<io::FileSource>(path, stop);
    Wipe wipe(material);
    if (io::ReadFull(*file, material.Salt) != material.Salt.size() ||
        io::ReadFull(*file, material.Iv) != material.Iv.size())
        throw InvalidDataError("File is too short to contain a valid salt/IV header.");

    material.KeyDerived = true;  // from here on the key is wiped, however it was had
    if (!prefetch || !prefetch->Take(password, material.Salt, material.Key))
        DeriveKey(password, material.Salt, kMetadataKdfIterations, material.Key);
    try {
        // The whole ciphertext is read, so its padding is checked even after a complete document.
        auto cipher = std::make_unique<io::AesCbcSource>(std::move(file), material.Key, material.Iv, kReadSize);
        io::BrotliSource plaintext(std::move(cipher), io::AfterBrotliStream::ReadBelowToItsEnd, kReadSize);
        parse(plaintext);
    } catch (const io::CipherError&) {
        throw AccessDeniedError("Invalid password or corrupted file.");
    }
}

} // namespace bs::data
