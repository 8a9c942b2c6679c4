/*
 * Tells whether a path names a regular file; errors count as no.
 */
#include "platform/input_file.hpp"

namespace bs::platform {

bool FileExists(const std::filesystem::path& path) noexcept {
    std::error_code error;
    return path.has_filename() && std::filesystem::is_regular_file(path, error);
}

} // namespace bs::platform
