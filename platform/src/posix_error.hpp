#pragma once
// The one place where an errno value becomes one of our errors.
#include <string_view>

namespace bs::platform::detail {

// Throws the bs:: error for `err` (ENOENT/ENOTDIR: NotFoundError; EACCES/EPERM/EROFS:
// AccessDeniedError; others: IoError), naming `path` and, for I/O errors, `operation`.
[[noreturn]] void ThrowPosixError(int err, std::string_view operation, std::string_view path);

} // namespace bs::platform::detail
