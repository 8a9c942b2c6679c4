#pragma once
// Test support for the bootstrapper services: a fake metadata handler.
#include <array>
#include <memory>
#include <string>

#include "core/metadata_handler.hpp"

namespace bs::core::testing {

// A metadata handler over a manifest the test builds, with a cache folder the test chooses.
class FakeMetadataHandler final : public IMetadataHandler {
public:
    std::shared_ptr<data::QuenmarkManifest> manifest = std::make_shared<data::QuenmarkManifest>();
    std::string cachePath;
    std::string cacheRoot;
    std::string saveFolder;

    ManifestLoad LoadManifest(const std::string&) override { return ManifestLoad::Loaded; }
    bool IsCacheCheckEnabled() const override { return true; }
    std::array<std::string, 2> GetPackageKeys() const override {
        return {manifest->Config->QuenmarkPassword.value_or(""), manifest->Config->PackageIv.value_or("")};
    }
    std::string GetGameExecutablePath() const override { return {}; }
    std::string GetCacheRoot() const override { return cacheRoot; }
    std::string GetCachePath() const override { return cachePath; }
    std::string GetSaveFolder() const override { return saveFolder; }
    std::array<std::string, 2> GetSaveFileNameParts() const override {
        return {manifest->PlayerServices->SaveFileNameFormat.value_or(""),
                manifest->PlayerServices->SaveFileExtension.value_or("")};
    }
    std::string GetBrowserUserDataRoot() const override { return {}; }
    std::shared_ptr<data::QuenmarkManifest> Manifest() const override { return manifest; }
};

} // namespace bs::core::testing
