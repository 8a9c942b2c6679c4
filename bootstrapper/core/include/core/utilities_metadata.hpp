#pragma once
// Bridges from the bootstrapper to the metadata readers and the file hash. Stateless; every
// operation may run on any number of threads at once. Paths are UTF-8.
#include <memory>
#include <string>

#include "data/catalog.hpp"
#include "data/manifest.hpp"
#include "data/metadata_key_prefetch.hpp"

namespace bs::core {

class Utilities final {
public:
    Utilities() = delete;

    // The encrypted manifest at `path`; a default manifest when its JSON is null, never null.
    // The reader's errors propagate unchanged.
    // With `prefetch`, its key is used when it was derived for this file.
    static std::shared_ptr<data::QuenmarkManifest> LoadManifestAsync(const std::string& path,
                                                                     data::MetadataKeyPrefetch* prefetch = nullptr);

    // The encrypted file catalog at `path`; an empty catalog when its JSON is null, never null.
    // The reader's errors propagate unchanged.
    static std::shared_ptr<data::FileCatalog> LoadCatalogAsync(const std::string& path);

    // True when the file's hash text equals `expectedHash` exactly (a missing text never
    // matches). The hashing's errors (missing, unreadable file) propagate.
    static bool CheckFile(const std::string& path, const data::Text& expectedHash);
};

} // namespace bs::core
