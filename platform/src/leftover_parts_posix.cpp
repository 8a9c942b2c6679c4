#include "platform/leftover_parts.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include "temporary_name.hpp"

namespace bs::platform {
namespace {

constexpr int kOpenFolder = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

// The entry's type as the listing gives it, asked of the file system only where it gives none;
// a link is a link, never what it points to.
unsigned char TypeOf(int folderFd, const dirent& entry) {
    if (entry.d_type != DT_UNKNOWN) {
        return entry.d_type;
    }
    struct stat status {};
    if (::fstatat(folderFd, entry.d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return DT_UNKNOWN;
    }
    return S_ISDIR(status.st_mode) ? DT_DIR : S_ISREG(status.st_mode) ? DT_REG : DT_UNKNOWN;
}

// Removes the leftovers in the folder open as `folderFd` (taken over and closed), then in its
// folders. Names are compared as the listing hands them over, so a large tree costs little more
// than listing it.
std::size_t RemoveIn(int folderFd) {
    DIR* listing = ::fdopendir(folderFd);
    if (listing == nullptr) {
        ::close(folderFd);
        return 0;
    }
    std::vector<std::string> leftovers;
    std::vector<std::string> folders;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        const unsigned char type = TypeOf(folderFd, *entry);
        if (type == DT_DIR) {
            folders.emplace_back(name);
        } else if (type == DT_REG && detail::IsTemporarySiblingName(name)) {
            leftovers.emplace_back(name);
        }
    }
    std::size_t removed = 0;
    for (const std::string& name : leftovers) {
        removed += ::unlinkat(folderFd, name.c_str(), 0) == 0 ? 1 : 0;
    }
    for (const std::string& name : folders) {
        const int below = ::openat(folderFd, name.c_str(), kOpenFolder);
        if (below >= 0) {
            removed += RemoveIn(below);
        }
    }
    ::closedir(listing);
    return removed;
}

} // namespace

std::size_t RemoveLeftoverParts(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), kOpenFolder);
    return fd >= 0 ? RemoveIn(fd) : 0;
}

} // namespace bs::platform
