#pragma once
// The POSIX side's shorthand for platform/os_error.hpp, for callers that hold an errno value and a
// UTF-8 path.
#include <string_view>

namespace bs::platform::detail {

// ThrowOsError with `err` as an errno value, for an operation on the folder or file `path`.
[[noreturn]] void ThrowPosixError(int err, std::string_view operation, std::string_view path);

} // namespace bs::platform::detail
