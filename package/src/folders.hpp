#pragma once
// Creating folders below the destination without following links: every existing part of the
// path below the destination must be a real folder, never a symbolic link or junction.
#include <filesystem>
#include <utility>

namespace bs::package {

// Creates `folder` and its missing parents. The destination itself (and anything above it) is
// created as needed with ordinary rules. Returns false, creating nothing further, when a part
// below the destination is a link or other non-folder that leads elsewhere; throws
// bs::IoError("Cannot create '…' because a file or directory with the same name already exists.")
// when a file stands where a folder must be, or the file-system error.
bool CreateFolderBelow(const std::filesystem::path& destination, const std::filesystem::path& folder);

// CreateFolderBelow for the entries of one unpacking or update, which mostly land in the folder
// of the entry before them: a folder found sound is not walked again for the next entry. Entries
// never turn a folder into something else (a file or folder entry at a folder's name fails, links
// are never written), so the folder stays as it was found.
class FolderMaker final {
public:
    explicit FolderMaker(std::filesystem::path destination) : destination_(std::move(destination)) {}
    bool CreateBelow(const std::filesystem::path& folder);

private:
    std::filesystem::path destination_;
    std::filesystem::path lastSound_;
};

// True when `path` is a real folder (not a link to one).
bool IsRealFolder(const std::filesystem::path& path);

} // namespace bs::package
