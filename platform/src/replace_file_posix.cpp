// The POSIX side of the atomic file replacement (compiled everywhere but on Windows).
#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "utilities_atomic_write_os.hpp"

namespace bs::core::detail {

Failure WriteNewFile(const std::filesystem::path& path, std::string_view bytes) {
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (file < 0) {
        return errno;
    }
    Failure failure = 0;
    std::size_t done = 0;
    while (failure == 0 && done < bytes.size()) {
        const ssize_t written = ::write(file, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno != EINTR) {
            failure = errno;
        } else if (written == 0) {
            failure = EIO;
        }
        done += written > 0 ? static_cast<std::size_t>(written) : 0;
    }
    if (failure == 0 && ::fsync(file) != 0) {
        failure = errno;
    }
    if (::close(file) != 0 && failure == 0) {
        failure = errno;
    }
    return failure;
}

Failure RenameOver(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) {
        return errno;
    }
    const std::filesystem::path parent = to.parent_path().empty() ? "." : to.parent_path();
    const int folder = ::open(parent.c_str(), O_RDONLY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);  // makes the new name durable; the content already is
        ::close(folder);
    }
    return 0;
}

} // namespace bs::core::detail
#endif
