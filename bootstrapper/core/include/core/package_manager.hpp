#pragma once
// Turns the game's data packages into the unpacked cache and keeps the installed-package list
// ("InstalledPackagesList.json" in the install folder).
#include <cstdint>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>

#include "data/catalog.hpp"
#include "data/manifest.hpp"
#include "package/aes_cipher.hpp"

namespace bs::core {

class IMetadataHandler;

enum class PackageStatus : std::int32_t { UpToDate = 0, UpdateRequired = 1, InstallRequired = 2 };

// The service interface, so that the cache preparation can be tested with a fake. Every failure
// propagates to the caller; nothing is caught or retried.
class IPackageManager {
public:
    virtual ~IPackageManager() = default;

    // Reads the list again and compares it with the manifest's base packages. When the list was
    // made under the other encryption flag, deletes the cache and resets the list first.
    virtual PackageStatus CheckPackageStatus() = 0;
    // Removes the install folder with everything in it; links inside are removed, never followed.
    // A permanent cache folder (configured, so possibly shared) loses only what the bootstrapper
    // writes there, "GameData" and the list, and then itself when that left it empty and it is
    // neither a root nor the common application-data folder. Nothing when the folder is missing.
    virtual void DeleteCache() = 0;
    // The in-memory list becomes empty, with the catalog's encryption flag. Nothing on disk.
    virtual void ResetInstalledPackageList() = 0;
    // Unpacks every base package into "GameData", one per logical processor at most, appending
    // each finished one to the list. Needs a list (status check or reset). On failure starts no
    // further package, waits for the running ones and throws the first error. On `stop` the
    // running unpacks end promptly and bs::CancelledError is thrown; the list then names only the
    // packages that were finished. Before the packages start, the new files that writes of an
    // earlier run ended midway left below "GameData" are removed (platform/leftover_parts.hpp).
    virtual void InstallPackages(std::stop_token stop = {}) = 0;
    // Re-applies every base package, one per logical processor at most, and records the shipped
    // version of each that finished; throws the first failure in list order after all have
    // ended. `stop` and the leftovers as for InstallPackages.
    virtual void UpdateFromPackages(std::stop_token stop = {}) = 0;
    // Replaces the list file with the in-memory list: a crash or full disk midway leaves the old
    // file or the new one, never a torn one.
    virtual void WriteInstalledPackageList() = 0;
    // Reads the list file; a missing file or JSON null gives an empty list with the catalog's flag.
    virtual void LoadInstalledPackageManifest() = 0;

    virtual const std::string& InstallFolder() const = 0;
    // The in-memory list; null until loaded or reset.
    virtual std::shared_ptr<data::VersionList> InstalledPackages() const = 0;
};

// Built once, after the manifest has been loaded: keeps the manifest's package catalog (the same
// object) and the install folder for its whole life. Public operations are called one at a time;
// InstallPackages and UpdateFromPackages run their own worker threads.
class PackageManager final : public IPackageManager {
public:
    explicit PackageManager(std::shared_ptr<IMetadataHandler> metadataHandler);

    PackageStatus CheckPackageStatus() override;
    void DeleteCache() override;
    void ResetInstalledPackageList() override;
    void InstallPackages(std::stop_token stop = {}) override;
    void UpdateFromPackages(std::stop_token stop = {}) override;
    void WriteInstalledPackageList() override;
    void LoadInstalledPackageManifest() override;

    const std::string& InstallFolder() const override { return installFolder_; }
    std::shared_ptr<data::VersionList> InstalledPackages() const override { return installed_; }
    const std::shared_ptr<data::PackageCatalog>& Catalog() const noexcept { return catalog_; }
    static constexpr const char* ListFileName = "InstalledPackagesList.json";

    // Whether the program runs as a packaged Windows application (never on POSIX).
    static bool IsPackagedApp();

    // True when some entry of the list is missing from the manifest's base packages or stands at
    // another version (exact id comparison); false when every entry matches. Throws
    // bs::ArgumentError for duplicate base ids.
    bool IsUpdateRequired() const;
    // The program folder joined with the package's location.
    static std::string GetPackagePath(const data::Package& package);
    // `cipher` is the game's package cipher, null when its packages are not encrypted.
    void ExtractPackage(const std::string& packagePath, const package::AesCipher* cipher, std::stop_token stop = {});
    void UpdateDataFromArchive(const std::string& packagePath, const data::Text& packageId,
                               std::shared_ptr<const package::AesCipher> cipher, std::stop_token stop = {});

private:
    bool InstallFolderIsOwned() const;

    std::shared_ptr<IMetadataHandler> metadataHandler_;
    std::shared_ptr<data::PackageCatalog> catalog_;
    std::string installFolder_;
    bool temporaryOrPackaged_ = false;
    std::string configuredCacheFolder_;
    std::shared_ptr<data::VersionList> installed_;
    std::mutex listLock_;
};

} // namespace bs::core
