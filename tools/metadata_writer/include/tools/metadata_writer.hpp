#pragma once
// Test and demo support: writes encrypted metadata files ("GameConfig.pmcf", "FileCatalog.pmfc2")
// the way a game build carries them: 16-byte salt, 16-byte IV, AES-256-CBC (PKCS #7) over a Brotli
// stream of the JSON text, key PBKDF2-HMAC-SHA3-512 (600000 iterations). Never part of the shipped
// program. Thread-safe. Failures throw bs::IoError (file) or bs::Error (crypto, compression).
#include <array>
#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace bs::tools {

using Block16 = std::array<std::byte, 16>;

// Brotli-compresses `bytes` (quality 11, one stream).
std::string BrotliCompress(std::string_view bytes);

// The whole file content: salt, IV and the AES-256-CBC ciphertext of `plaintext` (already
// compressed, or deliberately broken bytes) under the key derived from `password` and `salt`.
std::string EncryptMetadata(std::string_view password, const Block16& salt, const Block16& iv,
                            std::string_view plaintext);

// Writes EncryptMetadata(password, salt, iv, BrotliCompress(json)) to `path`. Keys are cached per
// password and salt for the life of the process, so repeated writes cost one derivation.
void WriteEncryptedMetadata(const std::filesystem::path& path, std::string_view password,
                            const Block16& salt, const Block16& iv, std::string_view json);

// Writes any bytes to `path` as they are (short headers, truncated or hand-made files).
void WriteRawFile(const std::filesystem::path& path, std::string_view bytes);

// An encrypted manifest or catalog under the compiled-in passwords, with a salt and IV chosen at
// random once per process (so the ~1 s key derivation runs once per password and process).
void WriteEncryptedManifest(const std::filesystem::path& path, std::string_view json);
void WriteEncryptedCatalog(const std::filesystem::path& path, std::string_view json);

// 16 random bytes from OpenSSL.
Block16 RandomBlock();

} // namespace bs::tools
