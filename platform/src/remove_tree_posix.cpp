/*
 * Deletes a file, a link or a whole folder tree without following links. RemoveTree finds out what
 * stands at the path; for a folder it opens a descriptor, and RemoveContents works depth first
 * relative to it with the names from ListNames. Failures are thrown with the path they concern.
 */
#include "platform/remove_tree.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "posix_error.hpp"

namespace bs::platform {
namespace {

// O_DIRECTORY and O_NOFOLLOW make files and links fail with ENOTDIR or ELOOP instead of opening,
// and RemoveContents relies on those codes to know what to unlink.
constexpr int kOpenFolder = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

std::vector<std::string> ListNames(int folderFd, const std::string& shown) {
    // closedir also closes the descriptor under it, so it gets a duplicate and the caller's
    // folderFd stays usable.
    const int listFd = dup(folderFd);
    if (listFd < 0) detail::ThrowPosixError(errno, "List folder", shown);
    DIR* dir = fdopendir(listFd);
    if (dir == nullptr) {
        const int error = errno;
        close(listFd);
        detail::ThrowPosixError(error, "List folder", shown);
    }
    // The names are collected before anything is deleted, so that deletions cannot disturb the
    // readdir walk.
    std::vector<std::string> names;
    // readdir returns null both at the end and on failure; only an errno cleared before each call
    // tells them apart.
    errno = 0;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
        errno = 0;
    }
    const int error = errno;
    closedir(dir);
    if (error != 0) detail::ThrowPosixError(error, "List folder", shown);
    return names;
}

// Deletes everything inside the folder open as `folderFd`; links are unlinked, never entered.
void RemoveContents(int folderFd, const std::string& shown) {
    for (const std::string& name : ListNames(folderFd, shown)) {
        const std::string child = shown + "/" + name;
        // Opening relative to folderFd keeps the walk inside this folder even if a parent is
        // renamed or swapped for a link meanwhile; `child` only serves messages.
        const int childFd = openat(folderFd, name.c_str(), kOpenFolder);
        if (childFd >= 0) {
            try {
                RemoveContents(childFd, child);
            } catch (...) {
                close(childFd);
                throw;
            }
            close(childFd);
            if (unlinkat(folderFd, name.c_str(), AT_REMOVEDIR) != 0)
                detail::ThrowPosixError(errno, "Delete folder", child);
        } else if (errno == ENOTDIR || errno == ELOOP) {
            if (unlinkat(folderFd, name.c_str(), 0) != 0 && errno != ENOENT)
                detail::ThrowPosixError(errno, "Delete file", child);
        } else if (errno != ENOENT) {
            detail::ThrowPosixError(errno, "Open folder", child);
        }
    }
}

} // namespace

bool RemoveTree(std::string_view path) {
    // A trailing "/" would make the system follow a link at `path` itself.
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    const std::string shown(path);
    struct stat info {};
    if (lstat(shown.c_str(), &info) != 0) {
        if (errno == ENOENT) return false;
        detail::ThrowPosixError(errno, "Delete", shown);
    }
    if (!S_ISDIR(info.st_mode)) {
        if (unlink(shown.c_str()) != 0) detail::ThrowPosixError(errno, "Delete file", shown);
        return true;
    }
    const int fd = open(shown.c_str(), kOpenFolder);
    if (fd < 0) detail::ThrowPosixError(errno, "Open folder", shown);
    try {
        RemoveContents(fd, shown);
    } catch (...) {
        close(fd);
        throw;
    }
    close(fd);
    if (rmdir(shown.c_str()) != 0) detail::ThrowPosixError(errno, "Delete folder", shown);
    return true;
}

} // namespace bs::platform
