/*
 * Moves a run's folders below one root by changing the environment it will be started with.
 * CommonAppDataFolder has to name the same folder that UsePrivateFolders puts into XDG_DATA_DIRS,
 * or a scene would look in the wrong place.
 */
#include "e2e_system.hpp"

namespace bs::e2e {

const char* const kBootstrapperFileName = "bootstrapper";
const char kPathListSeparator = ':';

void UsePrivateFolders(Environment& env, const std::filesystem::path& root) {
    env.erase("XDG_CONFIG_DIRS");
    env["HOME"] = (root / "home").string();
    env["TMPDIR"] = (root / "tmp").string();
    env["XDG_RUNTIME_DIR"] = (root / "run").string();
    env["XDG_DATA_HOME"] = (root / "home/.local/share").string();
    env["XDG_CONFIG_HOME"] = (root / "home/.config").string();
    env["XDG_CACHE_HOME"] = (root / "home/.cache").string();
    env["XDG_DATA_DIRS"] = (root / "common").string();
    // Qt's offscreen platform needs no display server.
    env["QT_QPA_PLATFORM"] = "offscreen";
}

// The language comes from the run's LANG.
std::string WhyNoLanguage(const std::string&) { return {}; }

std::filesystem::path CommonAppDataFolder(const std::filesystem::path& root) { return root / "common"; }

} // namespace bs::e2e
