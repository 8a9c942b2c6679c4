#include <exception>
#include <vector>

#include "common/errors.hpp"
#include "common/text.hpp"
#include "core/metadata_handler.hpp"
#include "core/package_manager.hpp"
#include "core/utilities_paths.hpp"
#include "package/package_reader.hpp"
#include "package/package_utilities.hpp"
#include "platform/folder.hpp"
#include "platform/leftover_parts.hpp"
#include "utilities_parallel.hpp"
#include "utilities_require.hpp"

namespace bs::core {
namespace {

// The cipher of the game's packages, null when they are not encrypted (a blank password; a blank
// IV string is passed as ""). Every package of the game shares it, so it is derived once for all.
std::shared_ptr<const package::AesCipher> DerivePackageCipher(const IMetadataHandler& metadata) {
    const std::array<std::string, 2> keys = metadata.GetPackageKeys();
    if (IsBlank(keys[0])) {
        return nullptr;
    }
    return std::make_shared<const package::AesCipher>(
        package::PackageUtilities::CreateAes(keys[0], IsBlank(keys[1]) ? std::string() : keys[1]));
}

bool EqualsIgnoringCase(const data::Text& a, const data::Text& b) {
    if (!a || !b || a->size() != b->size()) {
        return !a && !b;
    }
    for (std::size_t i = 0; i < a->size(); ++i) {
        const auto x = static_cast<unsigned char>((*a)[i]);
        const auto y = static_cast<unsigned char>((*b)[i]);
        const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
        if (lower(x) != lower(y)) {
            return false;
        }
    }
    return true;
}

data::VersionList& RequireLoadedList(const std::shared_ptr<data::VersionList>& list) {
    if (!list) {
        throw InvalidOperationError("The installed-package list has not been loaded.");
    }
    return *list;
}

// The new files of writes that a run ended midway (a crash, a power cut) left beside their
// targets. Removed before the packages start: nothing else writes to the folder then, since the
// instance lock keeps every other run of the game out.
void RemoveLeftovers(const std::string& installFolder) {
    platform::RemoveLeftoverParts(PathFromUtf8(JoinPath({installFolder, "GameData"})));
}

} // namespace

void PackageManager::ExtractPackage(const std::string& packagePath, const package::AesCipher* cipher,
                                    std::stop_token stop) {
    package::PackageUtilities::DecompressPackageToFolderAsync(
        PathFromUtf8(packagePath), PathFromUtf8(JoinPath({installFolder_, "GameData"})), cipher, std::move(stop));
}

void PackageManager::InstallPackages(std::stop_token stop) {
    if (temporaryOrPackaged_) {
        // The folder of this run or of this packaged application alone: it holds the decrypted
        // game data, so no other user of the machine may read it.
        platform::CreatePrivateFolder(installFolder_);
    } else {
        platform::CreateFolder(installFolder_);
    }
    const auto& packages = detail::Require(catalog_->BaseContent, "base package list");
    auto& installed = RequireLoadedList(installed_);
    const auto cipher = packages.empty() ? nullptr : DerivePackageCipher(*metadataHandler_);
    RemoveLeftovers(installFolder_);
    detail::ParallelForEachIndex(packages.size(), stop, [&](std::size_t i) {
        const auto& package = detail::Require(packages[i], "package record");
        ExtractPackage(GetPackagePath(package), cipher.get(), stop);
        const std::lock_guard lock(listLock_);
        detail::Require(installed.BasePackages, "base package list", detail::Document::InstalledPackageList)
            .push_back(std::make_shared<data::InstalledPackage>(package.PackageId, package.PackageVersion));
    });
}

void PackageManager::UpdateDataFromArchive(const std::string& packagePath, const data::Text& packageId,
                                           std::shared_ptr<const package::AesCipher> cipher, std::stop_token stop) {
    package::PackageReader reader;
    reader.ArchiveCipher = std::move(cipher);
    reader.ArchivePath = packagePath;
    reader.UpdateFromArchiveAsync(PathFromUtf8(JoinPath({installFolder_, "GameData"})), std::move(stop));

    const std::lock_guard lock(listLock_);
    std::shared_ptr<data::InstalledPackage> installed;
    for (const auto& entry : detail::Require(RequireLoadedList(installed_).BasePackages, "base package list",
                                             detail::Document::InstalledPackageList)) {
        if (entry && EqualsIgnoringCase(entry->PackageId, packageId)) {
            installed = entry;
            break;
        }
    }
    for (const auto& shipped : detail::Require(catalog_->BaseContent, "base package list")) {
        if (installed && shipped && EqualsIgnoringCase(shipped->PackageId, packageId)) {
            installed->PackageVersion = shipped->PackageVersion;
            break;
        }
    }
}

void PackageManager::UpdateFromPackages(std::stop_token stop) {
    RequireLoadedList(installed_);
    const auto& packages = detail::Require(catalog_->BaseContent, "base package list");
    for (const auto& package : packages) {
        detail::Require(package, "package record");
    }
    // Every package is tried whatever the others do; the first failure in list order wins.
    const auto cipher = packages.empty() ? nullptr : DerivePackageCipher(*metadataHandler_);
    RemoveLeftovers(installFolder_);
    std::vector<std::exception_ptr> failures(packages.size());
    detail::ParallelForEachIndex(packages.size(), stop, [&](std::size_t i) {
        try {
            UpdateDataFromArchive(GetPackagePath(*packages[i]), packages[i]->PackageId, cipher, stop);
        } catch (...) {
            failures[i] = std::current_exception();
        }
    });
    for (const auto& failure : failures) {
        if (failure) {
            std::rethrow_exception(failure);
        }
    }
}

} // namespace bs::core
