#include "platform/folder.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "common/errors.hpp"
#include "platform_errors.hpp"
#include "posix_error.hpp"

namespace bs::platform {
namespace {

enum class Links { Follow, Refuse };

// Creates `path` with `mode` unless a folder is there already; missing parents first. OS errors
// name `shown`, the folder the caller asked for; a file in the way is named itself.
void MakeFolder(const std::string& path, mode_t mode, Links links, const std::string& shown) {
    if (mkdir(path.c_str(), mode) == 0) return;
    int error = errno;
    if (error == ENOENT || error == ENOTDIR) {  // a parent is missing, or is no folder
        const size_t slash = path.find_last_of('/', path.find_last_not_of('/'));
        if (slash != std::string::npos && slash != 0) {
            MakeFolder(path.substr(0, slash), 0777, Links::Follow, shown);
            if (mkdir(path.c_str(), mode) == 0) return;
            error = errno;
        }
    }
    if (error == EEXIST) {
        struct stat info {};
        if (links == Links::Follow && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return;
        if (lstat(path.c_str(), &info) == 0) {
            if (S_ISDIR(info.st_mode)) return;
            if (S_ISLNK(info.st_mode) && links == Links::Refuse) throw detail::NotAFolderError(path);
            throw NameAlreadyTaken(path);
        }
        error = errno;
    }
    detail::ThrowPosixError(error, "Create folder", shown);
}

std::string WithoutTrailingSeparators(std::string_view path) {
    std::string folder(path);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

} // namespace

void CreateFolder(std::string_view path) {
    const std::string folder = WithoutTrailingSeparators(path);
    MakeFolder(folder, 0777, Links::Follow, folder);
}

void CreatePrivateFolder(std::string_view path) {
    const std::string folder = WithoutTrailingSeparators(path);
    MakeFolder(folder, 0700, Links::Refuse, folder);  // the umask can only take bits away
}

} // namespace bs::platform
