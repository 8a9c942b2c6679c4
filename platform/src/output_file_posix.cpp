#include "platform/output_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "common/errors.hpp"
#include "common/text.hpp"
#include "platform/os_error.hpp"
#include "temporary_name.hpp"

namespace bs::platform {
namespace {

constexpr std::uint64_t ReserveStep = 64ull * 1024 * 1024;
// Smaller files are not reserved: the file system places them well as they are written, and a
// reservation would cost one more call for each of many small files.
constexpr std::uint64_t ReserveFrom = 1024 * 1024;
constexpr int NameAttempts = 16;

} // namespace

OutputFile::OutputFile(const std::filesystem::path& target, std::uint64_t size) : target_(target), size_(size) {
    // Where nothing stands at the target the file is made there: no second name to create and
    // rename, half the directory updates of a small file. A link is never followed (it exists).
    handle_ = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (handle_ >= 0) {
        struct stat made {};
        if (::fstat(static_cast<int>(handle_), &made) == 0) {
            made_ = {made.st_dev, made.st_ino};
        }
        Reserve();
        return;
    }
    if (errno != EEXIST && errno != EISDIR) {
        ThrowLastOsError("Create", target, PathRole::File);
    }
    // A folder there (the destination itself, for an entry named "." or "a/..") is refused before
    // a new file is made beside it: that would be beside the folder, outside it.
    struct stat there {};
    if (::lstat(target.c_str(), &there) == 0 && S_ISDIR(there.st_mode)) {
        throw NameAlreadyTaken(Utf8FromPath(target));
    }
    for (int attempt = 0; handle_ < 0; ++attempt) {
        temporary_ = detail::TemporarySibling(target);
        handle_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (handle_ < 0 && (errno != EEXIST || attempt + 1 >= NameAttempts)) {
            ThrowLastOsError("Create", target, PathRole::File);
        }
    }
    Reserve();
}

OutputFile::~OutputFile() {
    Close();
    if (committed_) {
        return;
    }
    if (!temporary_.empty()) {
        (void)::unlink(temporary_.c_str());
        return;
    }
    // Made at the target: removed unless another writer has put its own file there meanwhile.
    struct stat there {};
    if (made_ && ::lstat(target_.c_str(), &there) == 0 && made_->first == there.st_dev &&
        made_->second == there.st_ino) {
        (void)::unlink(target_.c_str());
    }
}

void OutputFile::Close() noexcept {
    if (handle_ >= 0) {
        ::close(static_cast<int>(handle_));
        handle_ = -1;
    }
}

void OutputFile::Reserve() {
#ifdef __linux__
    if (size_ >= ReserveFrom && reserved_ < size_ && written_ + ReserveStep / 2 >= reserved_) {
        const std::uint64_t next = std::min(size_, written_ + ReserveStep);
        // Best effort: a file system without reservation simply grows as data is written.
        if (::fallocate(static_cast<int>(handle_), FALLOC_FL_KEEP_SIZE, static_cast<off_t>(reserved_),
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
        const ssize_t n = ::write(static_cast<int>(handle_), data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            ThrowLastOsError("Write", target_, PathRole::File);
        }
        written_ += static_cast<std::uint64_t>(n);
        data = data.subspan(static_cast<std::size_t>(n));
    }
    Reserve();
}

void OutputFile::Commit(std::int64_t seconds, std::uint32_t nanoseconds) {
    const int fd = static_cast<int>(handle_);
    const struct timespec times[2] = {{0, UTIME_OMIT},
                                      {static_cast<time_t>(seconds), static_cast<long>(nanoseconds % 1000000000u)}};
    (void)::futimens(fd, times);
    handle_ = -1;
    if (::close(fd) != 0) {
        ThrowLastOsError("Write", target_, PathRole::File);
    }
    if (temporary_.empty()) {
        committed_ = true; // made at the target
        return;
    }
    // rename() replaces a file or link at the target as one step and never follows a link there.
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        if (errno == EISDIR || errno == ENOTEMPTY || errno == EEXIST) {
            throw NameAlreadyTaken(Utf8FromPath(target_));
        }
        ThrowLastOsError("Replace", target_, PathRole::File);
    }
    committed_ = true;
}

} // namespace bs::platform
