#include <filesystem>

#include "common/text.hpp"
#include "core/package_manager.hpp"
#include "core/utilities_paths.hpp"
#include "platform/known_folders.hpp"
#include "platform/remove_tree.hpp"

namespace bs::core {
namespace fs = std::filesystem;
namespace {

fs::path Resolved(const std::string& path) {
    return fs::weakly_canonical(PathFromUtf8(path)).lexically_normal();
}

// True when `inner` is `outer` or lies below it (exact comparison of path elements).
bool IsSameOrBelow(const fs::path& inner, const fs::path& outer) {
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
        if (o->empty() && std::next(o) == outer.end()) {
            return true;  // a trailing separator of `outer`
        }
        if (i == inner.end() || *i != *o) {
            return false;
        }
    }
    return true;
}

bool IsRegularFileNoLink(const fs::path& path) {
    std::error_code error;
    return fs::symlink_status(path, error).type() == fs::file_type::regular;
}

} // namespace

// A folder is the bootstrapper's own when it made the name itself (temporary cache, packaged
// application's cache) or, for a permanent cache, when the configured folder is named, is neither
// a file-system root nor the common application-data folder (or above it), and holds our list.
bool PackageManager::InstallFolderIsOwned() const {
    if (temporaryOrPackaged_) {
        return true;
    }
    if (IsBlank(configuredCacheFolder_)) {
        return false;
    }
    const fs::path folder = Resolved(installFolder_);
    if (!folder.has_relative_path()) {
        return false;
    }
    if (IsSameOrBelow(Resolved(platform::CommonAppDataFolder()), folder)) {
        return false;
    }
    return IsRegularFileNoLink(folder / ListFileName);
}

void PackageManager::DeleteCache() {
    const fs::path folder = PathFromUtf8(installFolder_);
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        return;
    }
    if (InstallFolderIsOwned()) {
        platform::RemoveTree(installFolder_);
        return;
    }
    // Possibly shared with other data: remove only what the bootstrapper writes there.
    platform::RemoveTree(JoinPath({installFolder_, "GameData"}));
    const fs::path list = folder / ListFileName;
    if (IsRegularFileNoLink(list)) {
        fs::remove(list);
    }
}

} // namespace bs::core
