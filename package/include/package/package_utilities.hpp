#pragma once
// Unpacking of data packages: a tar archive, compressed with Brotli and, when the password is not
// blank, encrypted with AES-256-CBC under a key and IV derived from the password and IV string.
// All members are static and stateless; concurrent calls share nothing.
#include <filesystem>
#include <stop_token>
#include <string>

#include "package/aes_cipher.hpp"
#include "io/byte_source.hpp"

namespace bs::package {

class PackageUtilities final {
public:
    PackageUtilities() = delete;

    // Creates the destination folder (with its parents) and writes every entry of the package
    // below it. Runs on the calling thread, one decoding thread and one writing thread of its own,
    // joined by bounded queues; entries are written in archive order; returns when done.
    // Throws the first error (file system, cipher, Brotli, tar, or a per-entry write rule);
    // entries written before it stay written. bs::CancelledError when `token` is triggered.
    static void DecompressPackageToFolderAsync(const std::filesystem::path& packageFile,
                                               const std::filesystem::path& destinationFolder,
                                               const std::string& password, const std::string& ivString,
                                               std::stop_token token = {});
    // The same with the cipher derived beforehand, null for a plain package: the packages of one
    // game share their password and IV string, so one derivation serves them all.
    static void DecompressPackageToFolderAsync(const std::filesystem::path& packageFile,
                                               const std::filesystem::path& destinationFolder,
                                               const AesCipher* cipher, std::stop_token token = {});

    // Writes every entry of the tar data in `tarStream` below `destinationFolder`, which must
    // exist. Entries that would land outside the folder are skipped. Errors as above.
    // `tarStream` is read on the decoding thread until the call returns; the caller keeps it.
    static void HandleTarExtractionAsync(io::ByteSource& tarStream, const std::filesystem::path& destinationFolder,
                                         std::stop_token token = {});

    // Derives the package cipher: SHA-512 salts and PBKDF2-HMAC-SHA-512 (50000 iterations) from
    // the UTF-8 password and IV string. Derived again on every call.
    static AesCipher CreateAes(const std::string& password, const std::string& ivString);
    // The same derivation on the default AES provider (the one CreateAes uses on every platform).
    static AesCipher CreateAesDefault(const std::string& password, const std::string& ivString);

    // An entry name as a relative path: every "/" becomes "\", then leading "\" are removed.
    static std::string NormalizeEntryPath(const std::string& entryName);
};

} // namespace bs::package
