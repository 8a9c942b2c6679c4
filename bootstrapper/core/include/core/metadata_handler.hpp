#pragma once
// The keeper of the game's manifest and of every path derived from it.
#include <array>
#include <memory>
#include <string>

#include "data/manifest.hpp"
#include "data/metadata_key_prefetch.hpp"

namespace bs::core {

// What loading the manifest found; the values are those the load is described with.
enum class ManifestLoad : int { Missing = -1, Loaded = 0, OtherVersion = 1 };

// The service interface, so that the boot workflow can be tested with a fake. Paths are UTF-8.
class IMetadataHandler {
public:
    virtual ~IMetadataHandler() = default;

    // Missing when no file exists at `path` (the held manifest stays); otherwise reads and holds
    // the manifest (whatever its version) and gives Loaded for version 8, else OtherVersion.
    // Reader errors propagate and leave the held manifest unchanged.
    virtual ManifestLoad LoadManifest(const std::string& path) = 0;
    // A permanent cache is always checked; a temporary one only under strict integrity.
    virtual bool IsCacheCheckEnabled() const = 0;
    // (package password, package IV string), as the manifest has them (missing texts are "").
    virtual std::array<std::string, 2> GetPackageKeys() const = 0;
    // The program folder joined with the executable location (".exe" appended on Windows).
    virtual std::string GetGameExecutablePath() const = 0;
    // The temporary folder for a temporary cache, else the common application-data folder.
    virtual std::string GetCacheRoot() const = 0;
    // The run's temporary cache folder, else the cache root joined with the configured path.
    virtual std::string GetCachePath() const = 0;
    // The folder of the game's save files; for save base 1 creates the runtime's data folder.
    virtual std::string GetSaveFolder() const = 0;
    // (save-file name format, save-file extension), unchanged.
    virtual std::array<std::string, 2> GetSaveFileNameParts() const = 0;
    // The per-user data folder of the game's runtime, created (with parents) when missing.
    virtual std::string GetBrowserUserDataRoot() const = 0;
    // The held manifest; never null.
    virtual std::shared_ptr<data::QuenmarkManifest> Manifest() const = 0;
};

// Holds a default manifest from construction until LoadManifest has read one. Threading:
// LoadManifest runs once, before any other thread reads; afterwards every member only reads and
// may be called from many threads at once. Getters throw bs::InvalidDataError when the manifest
// lacks a nested record they need (a null in its JSON).
class MetadataHandler final : public IMetadataHandler {
public:
    // Picks the run's temporary cache folder (the temporary folder joined with a random file
    // name); creates nothing on disk. LoadManifest takes the manifest key from `manifestKey` when
    // it was derived for the file it reads.
    explicit MetadataHandler(std::shared_ptr<data::MetadataKeyPrefetch> manifestKey = nullptr);

    ManifestLoad LoadManifest(const std::string& path) override;
    bool IsCacheCheckEnabled() const override;
    std::array<std::string, 2> GetPackageKeys() const override;
    std::string GetGameExecutablePath() const override;
    std::string GetCacheRoot() const override;
    std::string GetCachePath() const override;
    std::string GetSaveFolder() const override;
    std::array<std::string, 2> GetSaveFileNameParts() const override;
    std::string GetBrowserUserDataRoot() const override;
    std::shared_ptr<data::QuenmarkManifest> Manifest() const override { return manifest_; }

    const std::string& TempCachePath() const noexcept { return tempCachePath_; }

private:
    std::shared_ptr<data::QuenmarkManifest> manifest_;
    std::string tempCachePath_;
    std::shared_ptr<data::MetadataKeyPrefetch> manifestKey_;
};

} // namespace bs::core
