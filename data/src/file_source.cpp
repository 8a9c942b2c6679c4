#include "file_source.hpp"

#include "common/errors.hpp"

#include <cerrno>
#include <system_error>

namespace bs::data::detail {
namespace {

std::string PathText(const std::filesystem::path& path) {
    const auto u8 = path.u8string();
    return std::string(u8.begin(), u8.end());
}

[[noreturn]] void ThrowOpenError(const std::filesystem::path& path, int error) {
    const std::string name = PathText(path);
    switch (error) {
    case ENOENT:
    case ENOTDIR: throw NotFoundError("Could not find file '" + name + "'.");
    case EACCES:
    case EPERM:
    case EISDIR: throw AccessDeniedError("Access to the path '" + name + "' is denied.");
    default: throw IoError(name + ": " + std::generic_category().message(error));
    }
}

} // namespace

FileSource::FileSource(const std::filesystem::path& path, std::size_t bufferSize, std::stop_token stop)
    : path_(path), buffer_(bufferSize), stop_(std::move(stop)) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) ThrowOpenError(path, EISDIR);
    in_.rdbuf()->pubsetbuf(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    errno = 0;
    in_.open(path, std::ios::binary);
    if (!in_.is_open()) ThrowOpenError(path, errno != 0 ? errno : ENOENT);
}

std::size_t FileSource::Read(std::span<std::byte> buffer) {
    if (stop_.stop_requested()) throw CancelledError();
    if (buffer.empty() || in_.eof()) return 0;
    errno = 0;
    in_.read(reinterpret_cast<char*>(buffer.data()), static_cast<std::streamsize>(buffer.size()));
    if (in_.bad()) {
        const int error = errno != 0 ? errno : EIO;
        throw IoError(PathText(path_) + ": " + std::generic_category().message(error));
    }
    return static_cast<std::size_t>(in_.gcount());
}

std::size_t FileSource::ReadFull(std::span<std::byte> buffer) {
    std::size_t done = 0;
    while (done < buffer.size()) {
        const std::size_t n = Read(buffer.subspan(done));
        if (n == 0) break;
        done += n;
    }
    return done;
}

} // namespace bs::data::detail
