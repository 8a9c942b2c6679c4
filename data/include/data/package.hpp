#pragma once
// One data package of the game: id, file location below the program folder, version.
#include "data/record.hpp"

namespace bs::data {

// Positional record: its members are set only by the constructor.
struct Package final : Record<Package> {
    Package(Text packageId, Text packageLocation, std::int64_t packageVersion)
        : PackageId(std::move(packageId)), PackageLocation(std::move(packageLocation)),
          PackageVersion(packageVersion) {}

    const Text PackageId;
    const Text PackageLocation;
    const std::int64_t PackageVersion;

    static constexpr std::string_view TypeName = "Package";
    static constexpr auto Members() {
        return std::tuple{Member{"PackageId", &Package::PackageId},
                          Member{"PackageLocation", &Package::PackageLocation},
                          Member{"PackageVersion", &Package::PackageVersion}};
    }
};

} // namespace bs::data
