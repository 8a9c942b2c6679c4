#pragma once
// Removing what writes beside a target leave behind when the process ends before they do.
#include <cstddef>
#include <filesystem>

namespace bs::platform {

// Removes every file named as OutputFile and ReplaceFileAtomically name their new files
// (".bs-", 16 lower-case hexadecimal digits, ".part") in `folder` and in every folder below it,
// and nothing else: no other name, no folder, no link; a link or junction is never entered.
// Call it only while nothing writes below `folder`: a file still being written would be removed
// too (on Windows such a file cannot be deleted and stays). Best effort: what cannot be listed
// or removed stays for the next call. Returns how many files were removed.
std::size_t RemoveLeftoverParts(const std::filesystem::path& folder);

} // namespace bs::platform
