/*
 * Replaces a file in one step: the bytes go to a new, randomly named file beside the target, which
 * is then renamed over it. If either step fails, the error code becomes an exception.
 */
#include "utilities_atomic_write.hpp"

#include <cerrno>
#include <cstring>
#include <string>

#include "common/errors.hpp"
#include "core/utilities_paths.hpp"
#include "utilities_atomic_write_os.hpp"
#include "utilities_random.hpp"

namespace bs::core::detail {
namespace {

[[noreturn]] void ThrowFileError(Failure code, const std::string& what, const std::filesystem::path& path) {
    const std::string message = what + " '" + Utf8FromPath(path) + "': " + std::strerror(code);
    if (code == EACCES || code == EPERM || code == EROFS) {
        throw AccessDeniedError(message);
    }
    throw IoError(message);
}

} // namespace

void ReplaceFileAtomically(const std::filesystem::path& target, std::string_view bytes) {
    std::filesystem::path temporary = target;
    // Appending to the name, not adding a path element, keeps the temporary file in the target's
    // folder: "list.json" becomes "list.json.<random>.tmp".
    temporary += PathFromUtf8("." + RandomFileName() + ".tmp");
    if (const Failure failure = WriteNewFile(temporary, bytes)) {
        std::error_code ignored;
        // EEXIST means the name was already taken by a file not created here, so it must not be
        // deleted.
        if (failure != EEXIST) {
            std::filesystem::remove(temporary, ignored);
        }
        ThrowFileError(failure, "Could not write the file", temporary);
    }
    if (const Failure failure = RenameOver(temporary, target)) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        ThrowFileError(failure, "Could not replace the file", target);
    }
}

} // namespace bs::core::detail
