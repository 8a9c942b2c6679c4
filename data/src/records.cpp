/*
 * Gives the record types their starting state: nested records and lists begin as empty shared
 * objects, not null pointers, so a new record can be filled at once. Two small helpers serve
 * hashing by identity and number formatting.
 */
#include "data/catalog.hpp"
#include "data/manifest.hpp"

#include <functional>

namespace bs::data {

namespace detail {
std::uint32_t HashIdentity(const void* object) noexcept {
    // The upper half is folded into the lower so that both affect the result: 0x0000000100000002
    // gives 1 ^ 2 = 3. The address is hashed, not the contents.
    const auto h = static_cast<std::uint64_t>(std::hash<const void*>{}(object));
    return static_cast<std::uint32_t>(h) ^ static_cast<std::uint32_t>(h >> 32);
}

void AppendInt(std::string& out, std::int64_t value) { out += std::to_string(value); }
} // namespace detail

namespace {
template <class T> ListRef<T> NewList() { return std::make_shared<RecordList<T>>(); }
} // namespace

QuenmarkManifest::PackageCatalog::PackageCatalog()
    : BaseContent(NewList<Package>()), ExtraContent(NewList<Package>()) {}

QuenmarkManifest::QuenmarkManifest()
    : BootInfo(std::make_shared<BootConfig>()), Config(std::make_shared<PackageConfig>()),
      PackageList(std::make_shared<PackageCatalog>()), BinFileList(NewList<FileEntry>()),
      PlayerServices(std::make_shared<PlayerServicesConfig>()) {}

FileCatalog::FileCatalog() : Catalog(NewList<FileEntry>()) {}

VersionList::VersionList() : BasePackages(NewList<InstalledPackage>()), AddOnPackages(NewList<InstalledPackage>()) {}

} // namespace bs::data
