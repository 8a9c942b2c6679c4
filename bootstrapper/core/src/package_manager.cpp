/*
 * Decides whether the game's packages must be installed, updated or left alone, by comparing the
 * catalogue in the manifest with the list file in the install folder. The constructor takes the
 * catalogue and picks that folder, so the manifest has to be loaded beforehand. CheckPackageStatus
 * then reads the installed list, which the update check and the reset work on.
 */
#include "core/package_manager.hpp"

#include <filesystem>
#include <fstream>
#include <map>

#include "common/errors.hpp"
#include "core/metadata_handler.hpp"
#include "core/utilities_paths.hpp"
#include "data/serializers.hpp"
#include "platform/packaged_app.hpp"
#include "platform/program_folder.hpp"
#include "utilities_require.hpp"

namespace bs::core {
namespace {

// Takes over the catalogue's encryption flag, so that packages recorded in this list later compare
// as the same kind.
std::shared_ptr<data::VersionList> FreshList(bool isZpwEncrypted) {
    auto list = std::make_shared<data::VersionList>();
    list->IsZPWEncrypted = isZpwEncrypted;
    return list;
}

} // namespace

PackageManager::PackageManager(std::shared_ptr<IMetadataHandler> metadataHandler)
    : metadataHandler_(std::move(metadataHandler)) {
    const auto manifest = metadataHandler_->Manifest();
    catalog_ = manifest->PackageList;
    detail::Require(catalog_, "package list");
    // A packaged application ignores the cache settings of the manifest: its folder comes from the
    // platform, and configuredCacheFolder_ is left unset.
    if (IsPackagedApp()) {
        installFolder_ = platform::PackagedLocalCacheFolder();
        temporaryOrPackaged_ = true;
    } else {
        installFolder_ = metadataHandler_->GetCachePath();
        const auto& config = detail::Require(manifest->Config, "package settings");
        temporaryOrPackaged_ = config.UseTemporaryCache;
        configuredCacheFolder_ = detail::TextOrEmpty(config.CacheFolderPath);
    }
}

bool PackageManager::IsPackagedApp() { return platform::IsPackagedApp(); }

std::string PackageManager::GetPackagePath(const data::Package& package) {
    return JoinPath({platform::ProgramFolder(),
                     ToNativeSeparators(detail::TextOrEmpty(package.PackageLocation))});
}

// A missing list file is the normal first run and gives a fresh list, as does a file that reads as
// null. A file that exists but cannot be opened throws, so it is not mistaken for an empty
// installation.
void PackageManager::LoadInstalledPackageManifest() {
    const auto path = PathFromUtf8(JoinPath({installFolder_, ListFileName}));
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        installed_ = FreshList(catalog_->IsZPWEncrypted);
        return;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw IoError("Could not open the file '" + Utf8FromPath(path) + "'.");
    }
    auto list = data::VersionListSerializer::Default().Read(in);
    installed_ = list ? list : FreshList(catalog_->IsZPWEncrypted);
}

// Empties the existing list object in place, add-ons included, and brings its encryption flag in
// line with the catalogue.
void PackageManager::ResetInstalledPackageList() {
    if (!installed_) {
        installed_ = FreshList(catalog_->IsZPWEncrypted);
        return;
    }
    installed_->BasePackages = std::make_shared<data::RecordList<data::InstalledPackage>>();
    installed_->AddOnPackages = std::make_shared<data::RecordList<data::InstalledPackage>>();
    installed_->IsZPWEncrypted = catalog_->IsZPWEncrypted;
}

// Needs installed_ to be loaded. Indexes the shipped versions by id, then looks up each installed
// package: an id the catalogue lacks, or any different version, asks for an update. With version 3
// installed and version 2 shipped the result is also true, since only equality counts.
bool PackageManager::IsUpdateRequired() const {
    std::map<data::Text, std::int64_t> shipped;
    for (const auto& package : detail::Require(catalog_->BaseContent, "base package list")) {
        const auto& p = detail::Require(package, "package record");
        // emplace leaves the map unchanged when the id is already there and reports false, which
        // exposes a duplicate in the catalogue.
        if (!shipped.emplace(p.PackageId, p.PackageVersion).second) {
            throw ArgumentError("An item with the same key has already been added. Key: " +
                                detail::TextOrEmpty(p.PackageId));
        }
    }
    for (const auto& entry : detail::Require(installed_->BasePackages, "base package list",
                                            detail::Document::InstalledPackageList)) {
        const auto& e = detail::Require(entry, "package record", detail::Document::InstalledPackageList);
        const auto found = shipped.find(e.PackageId);
        if (found == shipped.end() || found->second != e.PackageVersion) {
            return true;
        }
    }
    return false;
}

// An absent or empty base list is settled first as InstallRequired, whatever the encryption flags
// say.
PackageStatus PackageManager::CheckPackageStatus() {
    LoadInstalledPackageManifest();
    const auto& base = installed_->BasePackages;
    if (!base || base->empty()) {
        return PackageStatus::InstallRequired;
    }
    if (installed_->IsZPWEncrypted == catalog_->IsZPWEncrypted) {
        return IsUpdateRequired() ? PackageStatus::UpdateRequired : PackageStatus::UpToDate;
    }
    // The encryption setting has changed, so the cached data is dropped and everything is
    // installed again. Deletion comes first: if it throws, the list in memory still describes the
    // old packages.
    DeleteCache();
    ResetInstalledPackageList();
    return PackageStatus::InstallRequired;
}

} // namespace bs::core
