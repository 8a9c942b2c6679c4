#include "core/package_manager.hpp"
#include "core/utilities_paths.hpp"
#include "data/serializers.hpp"
#include "utilities_atomic_write.hpp"

namespace bs::core {

void PackageManager::WriteInstalledPackageList() {
    const std::string text = data::VersionListSerializer::Default().Write(installed_);
    detail::ReplaceFileAtomically(PathFromUtf8(JoinPath({installFolder_, ListFileName})), text);
}

} // namespace bs::core
