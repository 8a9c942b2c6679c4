#pragma once
// The container of the encrypted metadata files, below PellmoorUtilities' readers: 16-byte salt,
// 16-byte IV, then AES-256-CBC (PKCS #7) over a Brotli stream over one JSON document. The key is
// PBKDF2-HMAC-SHA3-512 (600000 iterations) of the password's UTF-8 bytes and the salt.
#include "io/byte_source.hpp"

#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <span>
#include <stop_token>
#include <string_view>

namespace bs::data {

class MetadataKeyPrefetch;

inline constexpr int kMetadataKdfIterations = 600000;

// The key material of one read. The reader zero-fills it when it ends, successful or not; it is a
// caller-owned object only so that this can be checked.
struct MetadataKeyMaterial {
    std::array<std::byte, 16> Salt{};
    std::array<std::byte, 16> Iv{};
    std::array<std::byte, 32> Key{};
    bool KeyDerived = false;
};

// The 32-byte key for `password` (UTF-8 bytes) and `salt`: PBKDF2-HMAC-SHA3-512. Thread-safe;
// throws bs::ArgumentError when `iterations` is below 1.
void DeriveKey(std::string_view password, std::span<const std::byte> salt, int iterations,
               std::span<std::byte, 32> key);
// The same derivation for any key length (key.size() bytes); equal to DeriveKey for 32 bytes.
void DeriveKeyPortable(std::string_view password, std::span<const std::byte> salt, int iterations,
                       std::span<std::byte> key);

// Opens `path` and hands `parse` the decrypted, decompressed plaintext as one pull chain (file,
// AES-256-CBC, Brotli); the file is never held whole. Once the Brotli stream is complete the rest
// of the ciphertext is read, so the final padding is always checked. Throws
// bs::NotFoundError(notFoundMessage) when the path names no regular file, and the container
// errors listed at PellmoorUtilities. Key, salt and IV in `material` are zero-filled on return.
// With `prefetch`, the key derived there is taken when it fits the password and the file's salt.
void ReadEncryptedDocument(const std::filesystem::path& path, std::string_view password,
                           std::string_view notFoundMessage, const std::function<void(io::ByteSource&)>& parse,
                           std::stop_token stop, MetadataKeyMaterial& material,
                           MetadataKeyPrefetch* prefetch = nullptr);

} // namespace bs::data
