/*
 * Loads the manifest and derives from it the folders, file-name parts and package keys that other
 * code asks for. The getters read whatever manifest_ holds at the time of the call, which is a
 * default-constructed manifest until LoadManifest has replaced it. Paths are worked out anew on
 * each call, except the temporary cache path, which is fixed at construction.
 */
#include "core/metadata_handler.hpp"

#include <filesystem>

#include "core/utilities_metadata.hpp"
#include "core/utilities_paths.hpp"
#include "platform/folder.hpp"
#include "platform/known_folders.hpp"
#include "platform/paths.hpp"
#include "platform/program_folder.hpp"
#include "utilities_random.hpp"
#include "utilities_require.hpp"

namespace bs::core {
namespace {

using detail::Require;
using detail::TextOrEmpty;

// Turns a manifest location into a native relative path; a null text becomes an empty string.
std::string Relative(const data::Text& location) { return ToNativeSeparators(TextOrEmpty(location)); }

// Compared for equality, so manifests of version 7 and 9 are both reported as OtherVersion.
constexpr std::int32_t kAcceptedManifestVersion = 8;

} // namespace

// The random folder name is drawn once here. Drawing it in GetCachePath would give every caller a
// different temporary cache.
MetadataHandler::MetadataHandler(std::shared_ptr<data::MetadataKeyPrefetch> manifestKey)
    : manifest_(std::make_shared<data::QuenmarkManifest>()),
      tempCachePath_(JoinPath({platform::TempFolder(), detail::RandomFileName()})),
      manifestKey_(std::move(manifestKey)) {}

// When the file is missing, the manifest held so far stays in place. With OtherVersion the new
// manifest has already replaced it, so the caller must look at the result before using the
// getters.
ManifestLoad MetadataHandler::LoadManifest(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(PathFromUtf8(path), error)) {
        return ManifestLoad::Missing;
    }
    manifest_ = Utilities::LoadManifestAsync(path, manifestKey_.get());
    return manifest_->ManifestVersion == kAcceptedManifestVersion ? ManifestLoad::Loaded : ManifestLoad::OtherVersion;
}

bool MetadataHandler::IsCacheCheckEnabled() const {
    const auto& config = Require(manifest_->Config, "package settings");
    // StrictCacheIntegrity only matters for a temporary cache; a permanent one has the check
    // enabled regardless.
    return config.UseTemporaryCache ? config.StrictCacheIntegrity : true;
}

// Element 0 is the password and element 1 the IV; a null setting comes back as an empty string.
std::array<std::string, 2> MetadataHandler::GetPackageKeys() const {
    const auto& config = Require(manifest_->Config, "package settings");
    return {TextOrEmpty(config.QuenmarkPassword), TextOrEmpty(config.PackageIv)};
}

std::string MetadataHandler::GetGameExecutablePath() const {
    const auto& boot = Require(manifest_->BootInfo, "boot settings");
    return JoinPath({platform::ProgramFolder(), Relative(boot.ExeLocation) + platform::kNativePathRules.ExecutableSuffix});
}

std::string MetadataHandler::GetCacheRoot() const {
    return Require(manifest_->Config, "package settings").UseTemporaryCache
               ? platform::TempFolder()
               : platform::CommonAppDataFolder();
}

// A temporary cache ignores CacheFolderPath. Otherwise GetCacheRoot yields the common
// application-data folder, and the configured path is joined below it.
std::string MetadataHandler::GetCachePath() const {
    const auto& config = Require(manifest_->Config, "package settings");
    if (config.UseTemporaryCache) {
        return tempCachePath_;
    }
    return JoinPath({GetCacheRoot(), Relative(config.CacheFolderPath)});
}

std::string MetadataHandler::GetSaveFolder() const {
    const auto& boot = Require(manifest_->BootInfo, "boot settings");
    const auto& services = Require(manifest_->PlayerServices, "player service settings");
    std::string base;
    // This flag overrides SaveFolderLocationBase. Without it, 0 selects the program folder, 1 the
    // browser's "User Data" folder and 2 a folder under the user profile; other values leave the
    // base empty.
    if (boot.UseBaseFolderForSaves) {
        base = platform::ProgramFolder();
    } else {
        switch (services.SaveFolderLocationBase) {
        case 0: base = platform::ProgramFolder(); break;
        case 1: base = JoinPath({GetBrowserUserDataRoot(), "User Data"}); break;
        case 2:
            base = JoinPath({platform::UserProfileFolder(), Relative(services.UserFolderRelativeLocation)});
            break;
        default: break;
        }
    }
    return JoinPath({base, Relative(services.SaveFolderRelativeLocation),
                     Relative(services.SaveStorageFolderLocation)});
}

std::array<std::string, 2> MetadataHandler::GetSaveFileNameParts() const {
    const auto& services = Require(manifest_->PlayerServices, "player service settings");
    return {TextOrEmpty(services.SaveFileNameFormat), TextOrEmpty(services.SaveFileExtension)};
}

// Creates the folder as well as naming it, so GetSaveFolder also touches the disk when the
// location base is 1.
std::string MetadataHandler::GetBrowserUserDataRoot() const {
    const auto& boot = Require(manifest_->BootInfo, "boot settings");
    const std::string root = JoinPath({platform::RuntimeDataFolder(), Relative(boot.NwjsFolderId)});
    platform::CreateFolder(root);
    return root;
}

} // namespace bs::core
