#pragma once
// The operating-system steps of the atomic file replacement, one source per side.
#include <filesystem>
#include <string_view>

namespace bs::core::detail {

// 0 on success, else the errno-style code of the failure.
using Failure = int;

// Creates `path` (never through an existing file or link), writes `bytes` and flushes them to
// the disk before closing.
Failure WriteNewFile(const std::filesystem::path& path, std::string_view bytes);

// Renames `from` over `to` and makes the new name durable.
Failure RenameOver(const std::filesystem::path& from, const std::filesystem::path& to);

} // namespace bs::core::detail
