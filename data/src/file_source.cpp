/*
 * Wraps a binary ifstream and turns its failure flags into typed exceptions, using errno for the
 * cause.
 */
#include "file_source.hpp"

#include "common/errors.hpp"
#include "common/text.hpp"
#include "platform/os_error.hpp"

#include <cerrno>
#include <system_error>

namespace bs::data::detail {
namespace {

[[noreturn]] void ThrowFileError(std::string_view operation, const std::filesystem::path& path, int error) {
    platform::ThrowOsError(std::error_code(error, std::generic_category()), operation, path,
                           platform::PathRole::File);
}

} // namespace

FileSource::FileSource(const std::filesystem::path& path, std::size_t bufferSize, std::stop_token stop)
    : path_(path), buffer_(bufferSize), stop_(std::move(stop)) {
    std::error_code ec;
    // Checked first because some platforms open a folder as a stream and fail only on reading. The
    // ec overload does not throw, so a missing path falls through to open.
    if (std::filesystem::is_directory(path, ec)) throw PathAccessDenied(Utf8FromPath(path));
    // Must precede open: a buffer set later may be ignored.
    in_.rdbuf()->pubsetbuf(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    errno = 0;
    in_.open(path, std::ios::binary);
    if (!in_.is_open()) ThrowFileError("Open", path, errno != 0 ? errno : ENOENT);
}

std::size_t FileSource::Read(std::span<std::byte> buffer) {
    if (stop_.stop_requested()) throw CancelledError();
    if (buffer.empty() || in_.eof()) return 0;
    errno = 0;
    in_.read(reinterpret_cast<char*>(buffer.data()), static_cast<std::streamsize>(buffer.size()));
    // Only bad() is an error; reaching the end sets eof and fail too. With 10 bytes left and room
    // for 16, this call returns 10 and the next 0.
    if (in_.bad()) {
        ThrowFileError("Read", path_, errno != 0 ? errno : EIO);
    }
    return static_cast<std::size_t>(in_.gcount());
}

std::size_t FileSource::ReadFull(std::span<std::byte> buffer) {
    std::size_t done = 0;
    while (done < buffer.size()) {
        const std::size_t n = Read(buffer.subspan(done));
        // A total below buffer.size() therefore tells the caller that the file ended early.
        if (n == 0) break;
        done += n;
    }
    return done;
}

} // namespace bs::data::detail
