/*
 * Turns JSON text into an encrypted file in three steps: Brotli compression, AES encryption behind
 * a 32-byte header, and a plain binary write. Each step can also be called alone, which lets a
 * caller encrypt bytes that are not valid Brotli or write a file with no encryption at all. The
 * manifest and catalog writers differ only in the password they pass on. Threads share two pieces
 * of state, a mutex-guarded map of derived keys and one random salt and IV pair, and both last
 * until the process ends.
 */
#include "tools/metadata_writer.hpp"

#include "common/errors.hpp"
#include "common/text.hpp"
#include "data/encrypted_metadata.hpp"
#include "metadata_passwords.hpp"

#include <brotli/encode.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>

namespace bs::tools {
namespace {

using Key = std::array<std::byte, 32>;

const unsigned char* U(const std::byte* p) { return reinterpret_cast<const unsigned char*>(p); }

std::string Encrypt(const Key& key, const Block16& salt, const Block16& iv, std::string_view plaintext) {
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, U(key.data()), U(iv.data())) != 1)
        throw Error("Cipher set-up failed.");
    // Room for the header, the data and one block of padding, the most PKCS #7 can add. For 20
    // bytes of plaintext the buffer is 68: the update writes 16, the final call 16 more, and the
    // resize leaves 64. Empty plaintext still gives one padding block, so 48 bytes.
    std::string out(32 + plaintext.size() + 16, '\0');
    std::memcpy(out.data(), salt.data(), 16);
    std::memcpy(out.data() + 16, iv.data(), 16);
    auto* dst = reinterpret_cast<unsigned char*>(out.data() + 32);
    int n = 0, tail = 0;
    if (EVP_EncryptUpdate(ctx.get(), dst, &n, reinterpret_cast<const unsigned char*>(plaintext.data()),
                          static_cast<int>(plaintext.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), dst + n, &tail) != 1)
        throw Error("Encryption failed.");
    out.resize(32 + static_cast<std::size_t>(n + tail));
    return out;
}

// Derived keys by password and salt: each pair costs one derivation per process.
Key CachedKey(std::string_view password, const Block16& salt) {
    static std::mutex mutex;
    static std::map<std::string, Key, std::less<>> keys;
    std::string id(password);
    // The salt is always 16 bytes, so two different password and salt pairs cannot join into the
    // same id.
    id.append(reinterpret_cast<const char*>(salt.data()), salt.size());
    // Held during the derivation too, so a second thread asking for the same key waits and then
    // finds it. If the derivation throws, nothing is stored and the next call tries again.
    std::lock_guard lock(mutex);
    auto it = keys.find(id);
    if (it == keys.end()) {
        Key key{};
        data::DeriveKey(password, salt, data::kMetadataKdfIterations, key);
        it = keys.emplace(std::move(id), key).first;
    }
    return it->second;
}

// One salt and IV per process for the files under the compiled-in passwords.
const std::pair<Block16, Block16>& ProcessSaltAndIv() {
    static const std::pair<Block16, Block16> pair{RandomBlock(), RandomBlock()};
    return pair;
}

} // namespace

Block16 RandomBlock() {
    Block16 block{};
    if (RAND_bytes(reinterpret_cast<unsigned char*>(block.data()), 16) != 1) throw Error("No random bytes.");
    return block;
}

std::string BrotliCompress(std::string_view bytes) {
    std::string out(BrotliEncoderMaxCompressedSize(bytes.size()) + 16, '\0');
    // Goes in as the buffer's capacity and comes back as the number of bytes written.
    std::size_t size = out.size();
    if (BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, bytes.size(),
                              reinterpret_cast<const std::uint8_t*>(bytes.data()), &size,
                              reinterpret_cast<std::uint8_t*>(out.data())) != BROTLI_TRUE)
        throw Error("Brotli compression failed.");
    out.resize(size);
    return out;
}

std::string EncryptMetadata(std::string_view password, const Block16& salt, const Block16& iv,
                            std::string_view plaintext) {
    Key key = CachedKey(password, salt);
    auto file = Encrypt(key, salt, iv, plaintext);
    // Wipes this call's own copy; the cached key stays intact for later calls.
    OPENSSL_cleanse(key.data(), key.size());
    return file;
}

void WriteEncryptedMetadata(const std::filesystem::path& path, std::string_view password, const Block16& salt,
                            const Block16& iv, std::string_view json) {
    WriteRawFile(path, EncryptMetadata(password, salt, iv, BrotliCompress(json)));
}

void WriteRawFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so it must come before the check. A failed open, write or flush
    // all leave the stream in a failed state, and one test covers them.
    out.close();
    if (!out) throw IoError("Could not write " + Utf8FromPath(path));
}

void WriteEncryptedManifest(const std::filesystem::path& path, std::string_view json) {
    const auto& [salt, iv] = ProcessSaltAndIv();
    WriteEncryptedMetadata(path, data::settings::kManifestPassword, salt, iv, json);
}

void WriteEncryptedCatalog(const std::filesystem::path& path, std::string_view json) {
    const auto& [salt, iv] = ProcessSaltAndIv();
    WriteEncryptedMetadata(path, data::settings::kCatalogPassword, salt, iv, json);
}

} // namespace bs::tools
