#pragma once
// Where an entry lands: the destination folder joined with the entry's relative path, made
// absolute with "." and ".." resolved, and the containment rule every write goes through. Names
// compare exactly on case-sensitive file systems and without regard to case on Windows only.
#include <filesystem>
#include <optional>
#include <string>

namespace bs::package {

struct EntryTarget {
    std::filesystem::path Path;   // absolute, normalized, without a trailing separator
    std::filesystem::path Parent; // the folder to create: Path itself when the name ended with a separator
};

// The destination made absolute and normalized, without a trailing separator.
std::filesystem::path AbsoluteFolder(const std::filesystem::path& folder);

// Joins `relative` ("\" or "/" separated) to the absolute `destination`. With `driveRooted`, a
// relative path that begins with a drive letter and a colon stands alone (it is never below the
// destination on a system without drive letters). nullopt when the result is neither the
// destination nor below it.
std::optional<EntryTarget> ResolveEntryTarget(const std::filesystem::path& destination, const std::string& relative,
                                              bool driveRooted);

} // namespace bs::package
