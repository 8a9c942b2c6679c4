/*
 * Loads the manifest and the file catalog through PellmoorUtilities and compares file hashes,
 * converting each UTF-8 path first. Despite the names, both loads finish before they return.
 */
#include "core/utilities_metadata.hpp"

#include "core/utilities_paths.hpp"
#include "data/pellmoor_utilities.hpp"

namespace bs::core {

std::shared_ptr<data::QuenmarkManifest> Utilities::LoadManifestAsync(const std::string& path,
                                                                    data::MetadataKeyPrefetch* prefetch) {
    // A null result becomes a default record, so the caller gets a usable object; exceptions pass
    // through.
    auto manifest = data::PellmoorUtilities::ReadEncryptedManifest(PathFromUtf8(path), {}, prefetch);
    return manifest ? manifest : std::make_shared<data::QuenmarkManifest>();
}

std::shared_ptr<data::FileCatalog> Utilities::LoadCatalogAsync(const std::string& path) {
    auto catalog = data::PellmoorUtilities::ReadEncryptedFileCatalog(PathFromUtf8(path));
    return catalog ? catalog : std::make_shared<data::FileCatalog>();
}

bool Utilities::CheckFile(const std::string& path, const data::Text& expectedHash) {
    const std::string hash = data::PellmoorUtilities::CalcHash(PathFromUtf8(path));
    // A missing expected hash fails the check, and the comparison is exact, so letter case counts.
    return expectedHash.has_value() && hash == *expectedHash;
}

} // namespace bs::core
