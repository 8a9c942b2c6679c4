#pragma once
// The file catalog of the unpacked data ("FileCatalog.pmfc2") and the installed-package list
// ("InstalledPackagesList.json"). Plain values held by shared reference.
#include "data/manifest.hpp"
#include "data/record.hpp"

namespace bs::data {

// Every file of the unpacked game data with its expected hash. Each default catalog has a new list.
struct FileCatalog final : Record<FileCatalog> {
    FileCatalog();
    ListRef<FileEntry> Catalog;

    static constexpr std::string_view TypeName = "FileCatalog";
    static constexpr auto Members() { return std::tuple{Member{"Catalog", &FileCatalog::Catalog}}; }
};

// One installed package: id and version.
struct InstalledPackage final : Record<InstalledPackage> {
    InstalledPackage() = default;
    // A missing `packId` leaves PackageId missing.
    InstalledPackage(Text packId, std::int64_t packVersion)
        : PackageId(std::move(packId)), PackageVersion(packVersion) {}

    Text PackageId = std::string();
    std::int64_t PackageVersion = 0;

    static constexpr std::string_view TypeName = "InstalledPackage";
    static constexpr auto Members() {
        return std::tuple{Member{"PackageId", &InstalledPackage::PackageId},
                          Member{"PackageVersion", &InstalledPackage::PackageVersion}};
    }
};

// The installed-package list. Each default list record makes two new, distinct lists.
struct VersionList final : Record<VersionList> {
    VersionList();
    ListRef<InstalledPackage> BasePackages;
    ListRef<InstalledPackage> AddOnPackages;
    bool IsZPWEncrypted = false;

    static constexpr std::string_view TypeName = "VersionList";
    static constexpr auto Members() {
        return std::tuple{Member{"BasePackages", &VersionList::BasePackages},
                          Member{"AddOnPackages", &VersionList::AddOnPackages},
                          Member{"IsZPWEncrypted", &VersionList::IsZPWEncrypted}};
    }
};

} // namespace bs::data
