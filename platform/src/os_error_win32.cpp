/*
 * Raises the last Win32 error for a path, which goes into the error as UTF-8 text.
 */
#include "common/text.hpp"
#include "platform/os_error.hpp"
#include "win32_error.hpp"

namespace bs::platform {

void ThrowLastOsError(std::string_view operation, const std::filesystem::path& path, PathRole role) {
    detail::ThrowLastWin32Error(operation, Utf8FromPath(path), role);
}

} // namespace bs::platform
