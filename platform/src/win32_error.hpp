#pragma once
// The one place where a Win32 error code becomes one of our errors.
#include <string_view>

namespace bs::platform::detail {

// Throws the bs:: error for the Win32 error `code` (file/path/drive not found: NotFoundError;
// access denied: AccessDeniedError; others: IoError with the system's text in UTF-8), naming
// `path` and, for I/O errors, `operation`.
[[noreturn]] void ThrowWin32Error(unsigned long code, std::string_view operation,
                                  std::string_view path);

// ThrowWin32Error with the calling thread's last error.
[[noreturn]] void ThrowLastWin32Error(std::string_view operation, std::string_view path);

} // namespace bs::platform::detail
