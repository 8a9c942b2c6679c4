#pragma once
// Brings a folder unpacked from an earlier version of a package up to date with a newer one:
// an entry is written only when its file is missing or differs in length or BLAKE3 digest.
// The object only holds its settings; each call opens and closes its own streams, so one
// object may serve several calls, also concurrently.
#include <filesystem>
#include <memory>
#include <stop_token>
#include <string>

#include "io/blake3_hasher.hpp"
#include "io/byte_source.hpp"
#include "package/aes_cipher.hpp"
#include "package/tar_reader.hpp"

namespace bs::package {

class PackageReader final {
public:
    std::string ArchivePassword; // empty when the package is not encrypted
    std::string ArchiveIv;       // empty when blank
    std::string ArchivePath;     // path of the package file
    // When set, the cipher derived beforehand from the password and IV string (several packages
    // share one derivation); ArchivePassword and ArchiveIv are then not used.
    std::shared_ptr<const AesCipher> ArchiveCipher;

    // Updates `destinationFolder` (not empty, else bs::ArgumentError) from the package. Throws the
    // first error; entries written before it stay written. Each entry's data is hashed as it
    // streams from the archive while the file on disk is hashed on a second thread; memory stays
    // flat whatever the entry sizes.
    void UpdateFromArchiveAsync(const std::filesystem::path& destinationFolder, std::stop_token token = {}) const;

    // The per-entry loop over an open reader; `destinationFolder` is absolute.
    static void UpdateWorkloadAsync(TarReader& reader, const std::filesystem::path& destinationFolder,
                                    std::stop_token token = {});

    // BLAKE3-256 of a file's bytes; throws the file-system error of the open or read.
    static io::Blake3Digest CalcHashAsync(const std::filesystem::path& file, std::stop_token token = {});
    // BLAKE3-256 of the bytes `stream` yields until its end.
    static io::Blake3Digest CalcHashAsync(io::ByteSource& stream, std::stop_token token = {});
};

} // namespace bs::package
