/*
 * Turns an errno value into an exception: not found, access denied, or an I/O error for other
 * values.
 */
#include "posix_error.hpp"

#include <cerrno>
#include <cstring>
#include <string>

#include "common/errors.hpp"

namespace bs::platform::detail {

void ThrowPosixError(int err, std::string_view operation, std::string_view path) {
    const std::string quoted = "'" + std::string(path) + "'";
    switch (err) {
    case ENOENT:
    case ENOTDIR:
        throw NotFoundError("Could not find a part of the path " + quoted + ".");
    case EACCES:
    case EPERM:
    case EROFS:
        throw AccessDeniedError("Access to the path " + quoted + " is denied.");
    default:
        break;
    }
    // For "Write" on "/a" this gives "Write '/a' failed: ", then the system's text and a full
    // stop; an empty path is left out.
    std::string message(operation);
    if (!path.empty()) message += " " + quoted;
    message += " failed: ";
    message += std::strerror(err);
    message += ".";
    throw IoError(message);
}

} // namespace bs::platform::detail
