/*
 * Answers questions about the file system behind a path on POSIX: its mount point, its free space
 * and whether the process may fully use a folder. DriveRoot resolves links first and then climbs
 * while the device number stays the same. The space and access checks throw when the system call
 * fails, while FolderExists answers false.
 */
#include "platform/drive.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "common/errors.hpp"
#include "posix_error.hpp"

namespace bs::platform {

std::string PathRoot(std::string_view path) {
    return !path.empty() && path[0] == '/' ? "/" : "";
}

std::string DriveRoot(std::string_view folder) {
    if (PathRoot(folder).empty())
        throw ArgumentError("The path '" + std::string(folder) + "' is not an absolute path.");
    // Start from the nearest folder that exists, with links resolved.
    std::string path(folder);
    char* resolved;
    while ((resolved = realpath(path.c_str(), nullptr)) == nullptr) {
        // Drops the last name, whatever slashes trail it: in "/a/b/" the slash at index 2 is found
        // and "/a" remains. For "/a" the slash is at 0, so one character is kept to leave "/".
        const size_t slash = path.find_last_of('/', path.find_last_not_of('/'));
        if (slash == std::string::npos || path == "/") return "/";
        path.erase(slash == 0 ? 1 : slash);
    }
    std::string current = resolved;
    std::free(resolved);
    // Climb while the parent lies on the same file system.
    struct stat info {};
    if (stat(current.c_str(), &info) != 0) return "/";
    while (current != "/") {
        const size_t slash = current.rfind('/');
        const std::string parent = slash == 0 ? "/" : current.substr(0, slash);
        struct stat parentInfo {};
        // A different device number means `current` is the mount point.
        if (stat(parent.c_str(), &parentInfo) != 0 || parentInfo.st_dev != info.st_dev) break;
        current = parent;
    }
    return current;
}

std::string DriveNameForMessages(std::string_view checkedFolder, std::string_view cacheFolder) {
    return PathRoot(checkedFolder).empty() ? PathRoot(cacheFolder) : DriveRoot(checkedFolder);
}

bool FolderExists(std::string_view path) noexcept {
    struct stat info {};
    return !path.empty() && stat(std::string(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::uint64_t FreeBytesAvailable(std::string_view path) {
    struct statvfs info {};
    if (statvfs(std::string(path).c_str(), &info) != 0)
        detail::ThrowPosixError(errno, "Read free space of", path);
    // f_bavail leaves out the blocks reserved for root and counts in units of f_frsize, not
    // f_bsize.
    return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

bool HasFullControlRule(std::string_view folder) {
    const std::string path(folder);
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) detail::ThrowPosixError(errno, "Read access rules of", folder);
    if (!S_ISDIR(info.st_mode)) detail::ThrowPosixError(ENOTDIR, "Read access rules of", folder);
    // AT_EACCESS asks for the effective user, whose rights later file calls will use. A refusal is
    // an answer, false; other errors are thrown.
    if (faccessat(AT_FDCWD, path.c_str(), R_OK | W_OK | X_OK, AT_EACCESS) == 0) return true;
    if (errno == EACCES || errno == EROFS || errno == EPERM) return false;
    detail::ThrowPosixError(errno, "Read access rules of", folder);
}

} // namespace bs::platform
