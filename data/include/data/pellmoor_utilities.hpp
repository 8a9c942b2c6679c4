#pragma once
// Reading the encrypted metadata files and hashing files. Stateless; every function may run on
// any number of threads at once. Each call owns its file and key material and releases and wipes
// them on every exit.
#include "common/errors.hpp"
#include "data/catalog.hpp"
#include "data/manifest.hpp"
#include "data/metadata_key_prefetch.hpp"
#include "data/serializers.hpp"

#include <filesystem>
#include <memory>
#include <stop_token>
#include <string>

namespace bs::data {

class PellmoorUtilities final {
public:
    PellmoorUtilities() = delete;

    // Reads "GameConfig.pmcf" with the compiled-in manifest password. Returns null when the file
    // holds the JSON document `null`. Throws bs::NotFoundError("Manifest file not found") when the
    // path names no file, bs::InvalidDataError for a file shorter than its 32-byte header,
    // bs::AccessDeniedError("Invalid password or corrupted file.") for any decryption failure,
    // bs::InvalidDataError for corrupt compressed data, JsonReadError for JSON that does not fit,
    // bs::IoError when reading fails, bs::CancelledError when `stop` is requested.
    // With `prefetch`, its key is used when it was derived for this file (see PrefetchManifestKey).
    static std::shared_ptr<QuenmarkManifest> ReadEncryptedManifest(const std::filesystem::path& path,
                                                                   std::stop_token stop = {},
                                                                   MetadataKeyPrefetch* prefetch = nullptr);

    // Starts deriving the key of the manifest at `path` with the compiled-in manifest password, on
    // a thread of its own, for a later ReadEncryptedManifest of the same file.
    static std::unique_ptr<MetadataKeyPrefetch> PrefetchManifestKey(const std::filesystem::path& path);

    // Reads "FileCatalog.pmfc2" with the compiled-in catalog password; as above, with
    // bs::NotFoundError("File catalog not found") for a missing file.
    static std::shared_ptr<FileCatalog> ReadEncryptedFileCatalog(const std::filesystem::path& path,
                                                                 std::stop_token stop = {});

    // BLAKE3-256 of the file's bytes as 64 lowercase hexadecimal digits, streamed in 128 KiB
    // chunks. Throws bs::NotFoundError for a missing file, bs::AccessDeniedError for a folder or a
    // file that may not be opened, bs::IoError when reading fails, bs::CancelledError when `stop`
    // is requested.
    static std::string CalcHash(const std::filesystem::path& path, std::stop_token stop = {});
};

} // namespace bs::data
