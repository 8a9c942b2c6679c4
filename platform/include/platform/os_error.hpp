#pragma once
// The one way a failed OS call becomes one of our errors (common/errors.hpp). Only platform/
// reads OS error codes: errno and the standard library's error codes here for every system,
// GetLastError() in the Windows side. Paths go into messages as UTF-8.
#include <filesystem>
#include <string_view>
#include <system_error>

namespace bs::platform {

// What the failed call worked on. For a file, "not found" is "Could not find file '…'." when
// the file's folder exists; otherwise (and for folders) it is "Could not find a part of the
// path '…'.".
enum class PathRole { File, Folder };

// Throws the error of the calling thread's last failed OS call (errno on POSIX, GetLastError()
// on Windows): missing: bs::NotFoundError; refused: bs::AccessDeniedError; a file that was to be
// created new exists: bs::IoError("The file '…' already exists."); anything else:
// bs::IoError("<operation> '<path>' failed: <the system's text>.").
[[noreturn]] void ThrowLastOsError(std::string_view operation, const std::filesystem::path& path,
                                   PathRole role = PathRole::Folder);

// The same for an error code from the standard library (std::filesystem, the C runtime's errno
// as std::generic_category()).
[[noreturn]] void ThrowOsError(const std::error_code& error, std::string_view operation,
                               const std::filesystem::path& path, PathRole role = PathRole::Folder);

} // namespace bs::platform
