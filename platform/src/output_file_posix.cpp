#include "output_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "common/errors.hpp"
#include "file_source.hpp"

namespace bs::package {
namespace {

constexpr std::uint64_t ReserveStep = 64ull * 1024 * 1024;
constexpr int NameAttempts = 16;

} // namespace

std::FILE* OpenForReading(const std::filesystem::path& path) { return std::fopen(path.c_str(), "rb"); }

OutputFile::OutputFile(const std::filesystem::path& target, std::uint64_t size) : target_(target), size_(size) {
    for (int attempt = 0; fd_ < 0; ++attempt) {
        temporary_ = TemporarySibling(target);
        fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd_ >= 0 || (errno == EEXIST && attempt + 1 < NameAttempts)) {
            continue;
        }
        if (errno == ENOENT || errno == ENOTDIR) {
            throw NotFoundError("Could not find a part of the path '" + target.string() + "'.");
        }
        ThrowFileError(errno, target);
    }
    Reserve();
}

OutputFile::~OutputFile() {
    Close();
    if (!committed_) {
        (void)::unlink(temporary_.c_str());
    }
}

void OutputFile::Close() noexcept {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

void OutputFile::Reserve() {
#ifdef __linux__
    if (reserved_ < size_ && written_ + ReserveStep / 2 >= reserved_) {
        const std::uint64_t next = std::min(size_, written_ + ReserveStep);
        // Best effort: a file system without reservation simply grows as data is written.
        if (::fallocate(fd_, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(reserved_),
                        static_cast<off_t>(next - reserved_)) == 0) {
            reserved_ = next;
        } else {
            reserved_ = size_;
        }
    }
#endif
}

void OutputFile::Write(std::span<const std::byte> data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd_, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            ThrowFileError(errno, target_);
        }
        written_ += static_cast<std::uint64_t>(n);
        data = data.subspan(static_cast<std::size_t>(n));
    }
    Reserve();
}

void OutputFile::Commit(std::int64_t seconds, std::uint32_t nanoseconds) {
    const struct timespec times[2] = {{0, UTIME_OMIT},
                                      {static_cast<time_t>(seconds), static_cast<long>(nanoseconds % 1000000000u)}};
    (void)::futimens(fd_, times);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        ThrowFileError(errno, target_);
    }
    // rename() replaces a file or link at the target as one step and never follows a link there.
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        if (errno == EISDIR || errno == ENOTEMPTY || errno == EEXIST) {
            ThrowTargetExists(target_);
        }
        ThrowFileError(errno, target_);
    }
    committed_ = true;
}

} // namespace bs::package
