#pragma once
// Replacing a small file so that a crash or a full disk midway leaves the old or the new content.
#include <filesystem>
#include <string_view>

namespace bs::core::detail {

// Writes `bytes` to a new, randomly named file beside `target` (created exclusively, so no
// planted file or link is written through), flushes it to the disk and renames it over `target`.
// On failure the temporary file is removed and the old `target` stays; throws
// bs::AccessDeniedError or bs::IoError naming the file.
void ReplaceFileAtomically(const std::filesystem::path& target, std::string_view bytes);

} // namespace bs::core::detail
