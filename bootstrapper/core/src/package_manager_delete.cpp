#include <filesystem>

#include "common/text.hpp"
#include "core/package_manager.hpp"
#include "core/utilities_paths.hpp"
#include "platform/known_folders.hpp"
#include "platform/os_error.hpp"
#include "platform/paths.hpp"
#include "platform/remove_tree.hpp"

namespace bs::core {
namespace fs = std::filesystem;
namespace {

fs::path Resolved(const std::string& path) {
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(PathFromUtf8(path), error);
    if (error) platform::ThrowOsError(error, "Resolve", PathFromUtf8(path));
    return resolved.lexically_normal();
}

// True when `inner` is `outer` or lies below it (path elements compared by the system's rule for
// names: without regard to case on Windows).
bool IsSameOrBelow(const fs::path& inner, const fs::path& outer) {
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
        if (o->empty() && std::next(o) == outer.end()) {
            return true;  // a trailing separator of `outer`
        }
        if (i == inner.end() || !platform::SameName(*i, *o)) {
            return false;
        }
    }
    return true;
}

} // namespace

// A permanent cache folder may only go itself when it is a folder of its own: named by the
// manifest, neither a file-system root nor the common application-data folder (or above it).
bool PackageManager::InstallFolderIsOwned() const {
    if (IsBlank(configuredCacheFolder_)) {
        return false;
    }
    const fs::path folder = Resolved(installFolder_);
    return folder.has_relative_path() && !IsSameOrBelow(Resolved(platform::CommonAppDataFolder()), folder);
}

// The bootstrapper names the temporary and the packaged cache folder itself, so they go whole.
// A permanent cache folder is configured and may hold other data: only what the bootstrapper
// writes there goes (the game data and the list), then the folder itself when that left it empty.
void PackageManager::DeleteCache() {
    const fs::path folder = PathFromUtf8(installFolder_);
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        return;
    }
    if (temporaryOrPackaged_) {
        platform::RemoveTree(installFolder_);
        return;
    }
    platform::RemoveTree(JoinPath({installFolder_, "GameData"}));
    const fs::path list = folder / ListFileName;
    if (fs::symlink_status(list, error).type() == fs::file_type::regular && !fs::remove(list, error) && error) {
        platform::ThrowOsError(error, "Delete", list, platform::PathRole::File);
    }
    if (!InstallFolderIsOwned()) {
        return;
    }
    const bool empty = fs::is_empty(folder, error);
    if (error) platform::ThrowOsError(error, "List folder", folder);
    if (empty && !fs::remove(folder, error) && error) platform::ThrowOsError(error, "Delete", folder);
}

} // namespace bs::core
