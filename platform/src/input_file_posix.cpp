/*
 * Opens files for binary reading with C stdio and turns failed reads into OS errors.
 */
#include "platform/input_file.hpp"

#include <cerrno>
#include <system_error>

#include "platform/os_error.hpp"

namespace bs::platform {

std::FILE* OpenForReading(const std::filesystem::path& path) { return std::fopen(path.c_str(), "rb"); }

std::size_t ReadFrom(std::FILE* file, void* buffer, std::size_t size, const std::filesystem::path& path) {
    errno = 0;
    const std::size_t n = std::fread(buffer, 1, size, file);
    // Bytes read before an error are still returned; only an empty read throws, with EIO if errno
    // was left at 0.
    if (n == 0 && std::ferror(file)) {
        const int error = errno != 0 ? errno : EIO;
        ThrowOsError(std::error_code(error, std::generic_category()), "Read", path, PathRole::File);
    }
    return n;
}

} // namespace bs::platform
