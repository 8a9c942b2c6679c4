/*
 * Serialises the installed-package list held in memory and atomically replaces the list file in
 * the install folder with the result.
 */
#include "core/package_manager.hpp"
#include "core/utilities_paths.hpp"
#include "data/serializers.hpp"
#include "platform/replace_file.hpp"

namespace bs::core {

void PackageManager::WriteInstalledPackageList() {
    const std::string text = data::VersionListSerializer::Default().Write(installed_);
    platform::ReplaceFileAtomically(PathFromUtf8(JoinPath({installFolder_, ListFileName})), text);
}

} // namespace bs::core
