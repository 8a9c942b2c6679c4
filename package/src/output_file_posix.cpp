/*
 * Writes a new file through a POSIX descriptor, and opens files for reading. The constructor
 * creates the file and reserves the first stretch of space, Write extends that reservation as data
 * arrives, and Finish closes the file and then sets its time. If Finish is never reached, the
 * destructor closes the descriptor and leaves the partial file in place.
 */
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

} // namespace

std::FILE* OpenForReading(const std::filesystem::path& path) { return std::fopen(path.c_str(), "rb"); }

OutputFile::OutputFile(const std::filesystem::path& path, std::uint64_t size) : path_(path), size_(size) {
    // O_EXCL makes the call fail on any existing name, a symbolic link included, so nothing is
    // overwritten.
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd_ < 0) {
        if (errno == EEXIST) {
            throw IoError("The file '" + path.string() + "' already exists.");
        }
        if (errno == ENOENT) {
            throw NotFoundError("Could not find a part of the path '" + path.string() + "'.");
        }
        ThrowFileError(errno, path);
    }
    Reserve();
}

OutputFile::~OutputFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void OutputFile::Reserve() {
#ifdef __linux__
    // For a 200 MiB file the constructor reserves 64 MiB; once 32 MiB are written, the reservation
    // grows to 96 MiB. KEEP_SIZE leaves the visible length at what was really written.
    if (reserved_ < size_ && written_ + ReserveStep / 2 >= reserved_) {
        const std::uint64_t next = std::min(size_, written_ + ReserveStep);
        // Best effort: a file system without reservation simply grows as data is written.
        if (::fallocate(fd_, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(reserved_),
                        static_cast<off_t>(next - reserved_)) == 0) {
            reserved_ = next;
        } else {
            // Counts everything as reserved, so the call is not tried again for this file.
            reserved_ = size_;
        }
    }
#endif
}

void OutputFile::Write(std::span<const std::byte> data) {
    while (!data.empty()) {
        // write may take only part of the data, so the loop goes on with the rest; a call
        // interrupted by a signal is repeated.
        const ssize_t n = ::write(fd_, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            ThrowFileError(errno, path_);
        }
        written_ += static_cast<std::uint64_t>(n);
        data = data.subspan(static_cast<std::size_t>(n));
    }
    Reserve();
}

void OutputFile::Finish(std::int64_t seconds, std::uint32_t nanoseconds) {
    const int fd = fd_;
    // Cleared before closing, so the destructor does not close the descriptor again if the next
    // step throws.
    fd_ = -1;
    if (::close(fd) != 0) {
        ThrowFileError(errno, path_);
    }
    // The access time is left alone. The remainder keeps the nanoseconds in the range utimensat
    // accepts: 1500000000 becomes 500000000.
    const struct timespec times[2] = {{0, UTIME_OMIT},
                                      {static_cast<time_t>(seconds), static_cast<long>(nanoseconds % 1000000000u)}};
    (void)::utimensat(AT_FDCWD, path_.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

} // namespace bs::package
