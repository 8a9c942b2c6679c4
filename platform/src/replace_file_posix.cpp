/*
 * Replaces a file's content in one step, so that readers find either the old bytes or the new
 * ones. WriteNewFile writes and syncs a temporary file beside the target, and a rename then puts
 * it in place. A failure up to that point leaves the target as it was, and the error names the
 * target.
 */
#include "platform/replace_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os_error.hpp"
#include "temporary_name.hpp"

namespace bs::platform {
namespace {

// 0 on success, else the errno value of the failure.
int WriteNewFile(const std::filesystem::path& path, std::string_view bytes) {
    // O_EXCL fails on a name that already exists, even a dangling link, so another writer's file
    // is not overwritten.
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (file < 0) {
        return errno;
    }
    int failure = 0;
    std::size_t done = 0;
    while (failure == 0 && done < bytes.size()) {
        const ssize_t written = ::write(file, bytes.data() + done, bytes.size() - done);
        // A write interrupted by a signal is repeated, and a short one continues from `done`.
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

[[noreturn]] void Fail(int error, std::string_view operation, const std::filesystem::path& target) {
    ThrowOsError(std::error_code(error, std::generic_category()), operation, target, PathRole::File);
}

} // namespace

void ReplaceFileAtomically(const std::filesystem::path& target, std::string_view bytes) {
    const std::filesystem::path temporary = detail::TemporarySibling(target);
    if (const int failure = WriteNewFile(temporary, bytes)) {
        // With EEXIST the file under that name was not created here and must stay.
        if (failure != EEXIST) {
            (void)::unlink(temporary.c_str());
        }
        Fail(failure, "Write", target);
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        // Saved first, because unlink may change errno.
        const int failure = errno;
        (void)::unlink(temporary.c_str());
        Fail(failure, "Replace", target);
    }
    // A bare file name has no parent path; its folder is the current one.
    const std::filesystem::path parent = target.parent_path().empty() ? "." : target.parent_path();
    const int folder = ::open(parent.c_str(), O_RDONLY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder); // makes the new name durable; the content already is
        ::close(folder);
    }
}

} // namespace bs::platform
