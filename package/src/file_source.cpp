/*
 * Reads one file front to back through an unbuffered C stream that the object owns, and turns
 * failures into exceptions carrying the path.
 */
#include "file_source.hpp"

#include <cerrno>
#include <system_error>

#include "common/errors.hpp"
#include "common/text.hpp"
#include "platform/input_file.hpp"
#include "platform/os_error.hpp"

namespace bs::package {

FileSource::FileSource(const std::filesystem::path& path) : path_(path) {
    file_ = platform::OpenForReading(path);
    if (file_ == nullptr) {
        platform::ThrowLastOsError("Open", path, platform::PathRole::File);
    }
    std::error_code ec;
    // On POSIX systems fopen opens a directory without complaint and only the read fails, so it is
    // refused here. A throwing constructor never reaches the destructor, hence the explicit close.
    if (std::filesystem::is_directory(path, ec)) {
        std::fclose(file_);
        file_ = nullptr;
        throw PathAccessDenied(Utf8FromPath(path));
    }
    std::setvbuf(file_, nullptr, _IONBF, 0);
}

FileSource::~FileSource() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

std::size_t FileSource::Read(std::span<std::byte> buffer) {
    const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), file_);
    // Zero without the error flag is the end of the file; bytes read before an error are returned
    // first.
    if (n == 0 && std::ferror(file_)) {
        platform::ThrowOsError(std::error_code(errno, std::generic_category()), "Read", path_,
                               platform::PathRole::File);
    }
    return n;
}

} // namespace bs::package
