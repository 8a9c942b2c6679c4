/*
 * Reads a file through the platform layer, checking for a stop before each read and turning
 * failures into the errors that layer defines.
 */
#include "io/file_source.hpp"

#include "common/errors.hpp"
#include "common/text.hpp"
#include "platform/input_file.hpp"
#include "platform/os_error.hpp"

#include <system_error>

namespace bs::io {

FileSource::FileSource(const std::filesystem::path& path, std::stop_token stop) : path_(path), stop_(std::move(stop)) {
    std::error_code ec;
    // Some systems let a folder be opened and fail only on reading, so it is refused first. If
    // this check itself fails, the open below reports the error.
    if (std::filesystem::is_directory(path, ec)) throw PathAccessDenied(Utf8FromPath(path));
    file_ = platform::OpenForReading(path);
    if (file_ == nullptr) platform::ThrowLastOsError("Open", path, platform::PathRole::File);
    std::setvbuf(file_, nullptr, _IONBF, 0);
}

FileSource::~FileSource() { std::fclose(file_); }

std::size_t FileSource::Read(std::span<std::byte> buffer) {
    if (stop_.stop_requested()) throw CancelledError();
    if (buffer.empty()) return 0;
    return platform::ReadFrom(file_, buffer.data(), buffer.size(), path_);
}

void FileSource::Rewind() {
    errno = 0;
    if (std::fseek(file_, 0, SEEK_SET) != 0) {
        // errno was cleared beforehand so that a stale value is not reported; EIO stands in when
        // fseek sets none.
        const int error = errno != 0 ? errno : EIO;
        platform::ThrowOsError(std::error_code(error, std::generic_category()), "Read", path_,
                               platform::PathRole::File);
    }
}

} // namespace bs::io
