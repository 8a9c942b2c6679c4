#pragma once
// Creating folders below the destination without following links: every existing part of the
// path below the destination must be a real folder, never a symbolic link or junction.
#include <filesystem>

namespace bs::package {

// Creates `folder` and its missing parents. The destination itself (and anything above it) is
// created as needed with ordinary rules. Returns false, creating nothing further, when a part
// below the destination is a link or other non-folder that leads elsewhere; throws
// bs::IoError("Cannot create '…' because a file or directory with the same name already exists.")
// when a file stands where a folder must be, or the file-system error.
bool CreateFolderBelow(const std::filesystem::path& destination, const std::filesystem::path& folder);

// True when `path` is a real folder (not a link to one).
bool IsRealFolder(const std::filesystem::path& path);

} // namespace bs::package
