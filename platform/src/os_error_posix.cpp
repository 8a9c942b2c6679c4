/*
 * Wraps errno values in the generic category, whose numbers are errno numbers, and leaves the
 * choice of exception to ThrowOsError.
 */
#include <cerrno>

#include "platform/os_error.hpp"
#include "common/text.hpp"
#include "posix_error.hpp"

namespace bs::platform {

// errno must still be the failed call's own.
void ThrowLastOsError(std::string_view operation, const std::filesystem::path& path, PathRole role) {
    ThrowOsError(std::error_code(errno, std::generic_category()), operation, path, role);
}

namespace detail {

void ThrowPosixError(int err, std::string_view operation, std::string_view path) {
    ThrowOsError(std::error_code(err, std::generic_category()), operation, PathFromUtf8(path));
}

} // namespace detail
} // namespace bs::platform
