/*
 * Loads the two encrypted documents, each with its own password, serializer and not-found message.
 * Both readers go through one template, which gives ReadEncryptedDocument a callback that parses
 * the plaintext as it is pulled, so the decrypted text is not first gathered here. Only the
 * manifest reader accepts a prefetch, which PrefetchManifestKey builds from the same password.
 */
#include "data/pellmoor_utilities.hpp"

#include "data/encrypted_metadata.hpp"
#include "data/serializers.hpp"
#include "metadata_passwords.hpp"

namespace bs::data {
namespace {

template <class Root, class Serializer>
std::shared_ptr<Root> ReadWith(const Serializer& serializer, const std::filesystem::path& path,
                               std::string_view password, std::string_view notFound, std::stop_token stop,
                               MetadataKeyPrefetch* prefetch = nullptr) {
    MetadataKeyMaterial material;
    std::shared_ptr<Root> result;
    // The result is set only inside the callback, so it stays null unless the callback runs. The
    // token is copied, not moved, into both calls, because the callback still refers to it while
    // ReadEncryptedDocument is running.
    ReadEncryptedDocument(
        path, password, notFound, [&](io::ByteSource& plaintext) { result = serializer.Read(plaintext, stop); }, stop,
        material, prefetch);
    return result;
}

} // namespace

std::shared_ptr<QuenmarkManifest> PellmoorUtilities::ReadEncryptedManifest(const std::filesystem::path& path,
                                                                           std::stop_token stop,
                                                                           MetadataKeyPrefetch* prefetch) {
    return ReadWith<QuenmarkManifest>(ManifestSerializer::Default(), path, settings::kManifestPassword,
                                      "Manifest file not found", std::move(stop), prefetch);
}

std::unique_ptr<MetadataKeyPrefetch> PellmoorUtilities::PrefetchManifestKey(const std::filesystem::path& path) {
    return std::make_unique<MetadataKeyPrefetch>(path, std::string(settings::kManifestPassword));
}

std::shared_ptr<FileCatalog> PellmoorUtilities::ReadEncryptedFileCatalog(const std::filesystem::path& path,
                                                                         std::stop_token stop) {
    return ReadWith<FileCatalog>(FileListSerializer::Default(), path, settings::kCatalogPassword,
                                 "File catalog not found", std::move(stop));
}

} // namespace bs::data
