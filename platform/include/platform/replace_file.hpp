#pragma once
// Replacing a small file so that a crash or a full disk midway leaves the old or the new content.
#include <filesystem>
#include <string_view>

namespace bs::platform {

// Writes `bytes` to a new, randomly named file beside `target` (created exclusively, so no
// planted file or link is written through), flushes it to the disk and renames it over `target`,
// making the new name durable. On failure the new file is removed and the old `target` stays;
// the error (platform/os_error.hpp) names `target`.
void ReplaceFileAtomically(const std::filesystem::path& target, std::string_view bytes);

} // namespace bs::platform
