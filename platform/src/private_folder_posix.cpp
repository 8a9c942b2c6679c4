/*
 * Creates a folder with mode 0700, and its missing parents with wider access. MakeFolder tries the
 * folder itself first and climbs only when a parent is missing.
 */
#include "platform/private_folder.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "common/errors.hpp"
#include "platform_errors.hpp"
#include "posix_error.hpp"

namespace bs::platform {
namespace {

// Creates `path` with `mode` unless a folder is there already; parents first.
void MakeFolder(const std::string& path, mode_t mode) {
    if (mkdir(path.c_str(), mode) == 0) return;
    int error = errno;
    if (error == ENOENT) {
        // Trailing slashes are skipped: "/a/b/" gives 2, so "/a" is made first.
        const size_t slash = path.find_last_of('/', path.find_last_not_of('/'));
        if (slash != std::string::npos && slash != 0) {
            MakeFolder(path.substr(0, slash), 0777);
            if (mkdir(path.c_str(), mode) == 0) return;
            error = errno;
        }
    }
    struct stat info {};
    // lstat does not follow links, so a link to a folder is refused. A folder made meanwhile by
    // another process is accepted.
    if (error == EEXIST && lstat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return;
        throw detail::NotAFolderError(path);
    }
    detail::ThrowPosixError(error, "Create folder", path);
}

} // namespace

void CreatePrivateFolder(std::string_view path) {
    std::string folder(path);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    MakeFolder(folder, 0700);  // the umask can only take bits away
}

} // namespace bs::platform
