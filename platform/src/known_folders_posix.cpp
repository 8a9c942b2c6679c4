/*
 * Finds the user's, shared and temporary folders on POSIX from environment variables, with
 * fallbacks when these are unset. Relative values are passed over, except in TMPDIR, which is used
 * as it stands. The home folder underlies the runtime data folder, and the local data folder when
 * XDG_DATA_HOME gives none.
 */
#include "platform/known_folders.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <vector>

#include "common/errors.hpp"

namespace bs::platform {
namespace {

#ifdef __APPLE__
constexpr const char* kRuntimeDataBelowHome = "/Library/Application Support";
#else
constexpr const char* kRuntimeDataBelowHome = "/.config";
#endif

// The variable's value when it is an absolute path, else "".
std::string AbsoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/') return {};
    return value;
}

std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string HomeFolder() {
    std::string home = AbsoluteVariable("HOME");
    if (home.empty()) {
        std::vector<char> buffer(16384);
        passwd entry{};
        passwd* found = nullptr;
        // A user without an entry is no error to getpwuid_r: it returns 0 and sets `found` to
        // null, so both are tested. pw_dir points into `buffer` and is copied while that still
        // exists.
        if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
            found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] == '/')
            home = found->pw_dir;
    }
    if (home.empty()) throw NotFoundError("The user's home folder is not known.");
    return WithoutTrailingSlash(home);
}

} // namespace

std::string TempFolder() {
    const char* value = std::getenv("TMPDIR");
    std::string folder = value != nullptr && value[0] != '\0' ? value : "/tmp/";
    // The trailing slash lets callers append a name directly.
    if (folder.back() != '/') folder += '/';
    return folder;
}

std::string CommonAppDataFolder() {
    const char* value = std::getenv("XDG_DATA_DIRS");
    std::string_view dirs = value != nullptr ? value : "";
    while (!dirs.empty()) {
        const size_t colon = dirs.find(':');
        const std::string_view entry = dirs.substr(0, colon);
        // The first absolute entry wins: "data::/opt/share/:/usr/share" skips "data" and the empty
        // entry and gives "/opt/share".
        if (!entry.empty() && entry[0] == '/') return WithoutTrailingSlash(std::string(entry));
        if (colon == std::string_view::npos) break;
        dirs.remove_prefix(colon + 1);
    }
    return "/usr/local/share";
}

std::string LocalAppDataFolder() {
    std::string data = AbsoluteVariable("XDG_DATA_HOME");
    if (!data.empty()) return WithoutTrailingSlash(data);
    return HomeFolder() + "/.local/share";
}

std::string UserProfileFolder() { return HomeFolder(); }

std::string RuntimeDataFolder() { return HomeFolder() + kRuntimeDataBelowHome; }

} // namespace bs::platform
