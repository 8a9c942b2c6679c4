#pragma once
// The Windows side's mapper of Win32 error codes (the one GetLastError() reader behind
// platform/os_error.hpp), for callers that hold a code and a UTF-8 path.
#include <string_view>

#include "platform/os_error.hpp"

namespace bs::platform::detail {

// Throws the bs:: error for the Win32 error `code`, as platform::ThrowLastOsError describes,
// with the system's text in UTF-8 for other I/O errors.
[[noreturn]] void ThrowWin32Error(unsigned long code, std::string_view operation,
                                  std::string_view path, PathRole role = PathRole::Folder);

// ThrowWin32Error with the calling thread's last error.
[[noreturn]] void ThrowLastWin32Error(std::string_view operation, std::string_view path,
                                      PathRole role = PathRole::Folder);

} // namespace bs::platform::detail
