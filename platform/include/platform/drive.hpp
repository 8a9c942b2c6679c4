#pragma once
// Drive roots, free space and the folder access test behind the cache drive check.
// Paths are UTF-8. All functions are stateless and thread-safe.
#include <cstdint>
#include <string>
#include <string_view>

namespace bs::platform {

// The access mask of the full-control right of file-system access rules (Windows FullControl).
inline constexpr std::uint32_t kFullControlMask = 0x1F01FF;

// The root part of `path` by the platform's path rules, text only: Windows "C:\" (a letter and
// colon with the separator when present), "\\server\share" for network paths, "\" for rooted
// paths without drive, "" for relative ones; POSIX "/" for absolute paths, "" otherwise.
std::string PathRoot(std::string_view path);

// The drive root that the drive check tests for `folder`. Windows: a one-character folder gives
// that letter and ":\"; otherwise the root part, with "\" appended to a bare "X:" (text only).
// POSIX: the mount point of the file system that holds `folder` (or its nearest existing
// ancestor), so that FreeBytesAvailable(DriveRoot(folder)) measures the folder's own volume.
// Throws bs::ArgumentError when the root is empty, is a network share ("\\server\share") or does
// not begin with a letter A-Z (Windows), or when `folder` is not absolute (POSIX).
std::string DriveRoot(std::string_view folder);

// The drive that the drive check's messages name, for a check of `checkedFolder` made for a cache
// at `cacheFolder`. Windows: PathRoot(cacheFolder), the drive part of the cache folder. POSIX: the
// mount point that the check measured, DriveRoot(checkedFolder); PathRoot(cacheFolder) when
// `checkedFolder` is not absolute. Never throws bs::ArgumentError.
std::string DriveNameForMessages(std::string_view checkedFolder, std::string_view cacheFolder);

// True when a folder (not a file) exists at `path`, following links. Never throws.
bool FolderExists(std::string_view path) noexcept;

// Bytes free on the volume holding `path` that the calling user may use (per-user quotas
// apply): the first figure of GetDiskFreeSpaceExW, statvfs f_bavail * f_frsize on POSIX.
// Throws the mapped OS error (bs::NotFoundError, bs::AccessDeniedError, bs::IoError).
std::uint64_t FreeBytesAvailable(std::string_view path);

// Windows: reads the folder's access rules (explicit and inherited, allow and deny) and answers
// true when at least one has an access mask exactly equal to kFullControlMask, whoever it is for.
// POSIX: true when the calling user may read, write and enter the folder (access(2) R|W|X).
// Throws the mapped OS error when the folder does not exist or its rules cannot be read.
bool HasFullControlRule(std::string_view folder);

} // namespace bs::platform
