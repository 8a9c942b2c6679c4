#include "file_source.hpp"

#include <cerrno>
#include <cstring>
#include <string>

#include "common/errors.hpp"

namespace bs::package {

void ThrowFileError(int errorNumber, const std::filesystem::path& path) {
    const std::string name = path.string();
    switch (errorNumber) {
    case ENOENT:
        throw NotFoundError("Could not find file '" + name + "'.");
    case ENOTDIR:
        throw NotFoundError("Could not find a part of the path '" + name + "'.");
    case EACCES:
    case EPERM:
        throw AccessDeniedError("Access to the path '" + name + "' is denied.");
    default:
        throw IoError(std::string(std::strerror(errorNumber)) + " : '" + name + "'");
    }
}

FileSource::FileSource(const std::filesystem::path& path) : path_(path) {
    errno = 0;
    file_ = OpenForReading(path);
    if (file_ == nullptr) {
        ThrowFileError(errno, path);
    }
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        std::fclose(file_);
        file_ = nullptr;
        throw AccessDeniedError("Access to the path '" + path.string() + "' is denied.");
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
    if (n == 0 && std::ferror(file_)) {
        ThrowFileError(errno, path_);
    }
    return n;
}

} // namespace bs::package
