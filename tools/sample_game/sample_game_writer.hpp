#pragma once
// Writes a complete sample game folder: the encrypted manifest "GameConfig.pmcf", two encrypted
// base packages (one carrying the encrypted file catalog "FileCatalog.pmfc2" at its root, which
// unpacks into the cache's "GameData" folder), the program files listed with their BLAKE3 hashes,
// a splash picture, saves for the quick-load mode, the stand-in game and the bootstrapper itself.
// Test and demo support only. Throws the writers' errors (bs::IoError, bs::Error).
#include <cstdint>
#include <filesystem>
#include <string>

namespace bs::tools {

struct SampleGameOptions {
    std::filesystem::path OutDir;
    std::filesystem::path Bootstrapper;     // copied into OutDir; empty: not copied
    bool BootstrapperFolder = false;        // also copy what lies beside it (Windows: Qt's DLLs)
    std::filesystem::path Runtime;          // the stand-in game executable to copy in
    std::string GameName = "Sample Game";
    bool TemporaryCache = true;
    std::string CacheFolderPath = "Bootstrapper Samples/Sample Game";  // for a lasting cache
    bool StrictCacheIntegrity = false;
    std::string ExtraArgs = "--sample-extra \"two words\"";
    std::int32_t ManifestVersion = 8;
    std::int64_t RequiredSpaceMB = 16;
    std::int64_t Revision = 1;              // package version; also changes one data file
    std::filesystem::path ExtraData;        // a folder whose files join the second package
    bool Splash = true;
};

// Names inside the written folder.
inline constexpr const char* kSamplePackageCore = "Packages/core.pak";
inline constexpr const char* kSamplePackageContent = "Packages/content.pak";
inline constexpr const char* kSampleRuntimeName = "sample_game_runtime";

void WriteSampleGame(const SampleGameOptions& options);

} // namespace bs::tools
