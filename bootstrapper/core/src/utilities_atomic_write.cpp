#include "utilities_atomic_write.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "common/errors.hpp"
#include "core/utilities_paths.hpp"
#include "utilities_random.hpp"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace bs::core::detail {
namespace {

// The outcome of one OS step: 0, or the errno-style code of its failure.
using Failure = int;

#if defined(_WIN32)
Failure LastFailure() {
    switch (::GetLastError()) {
    case ERROR_ACCESS_DENIED: return EACCES;
    case ERROR_FILE_EXISTS: return EEXIST;
    case ERROR_DISK_FULL: return ENOSPC;
    default: return EIO;
    }
}

// Creates `path` (never an existing file or link), writes `bytes`, flushes them to the disk.
Failure WriteNewFile(const std::filesystem::path& path, std::string_view bytes) {
    const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return LastFailure();
    }
    Failure failure = 0;
    std::size_t done = 0;
    while (failure == 0 && done < bytes.size()) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
        if (!::WriteFile(file, bytes.data() + done, chunk, &written, nullptr)) {
            failure = LastFailure();
        }
        done += written;
    }
    if (failure == 0 && !::FlushFileBuffers(file)) {
        failure = LastFailure();
    }
    if (!::CloseHandle(file) && failure == 0) {
        failure = LastFailure();
    }
    return failure;
}

Failure RenameOver(const std::filesystem::path& from, const std::filesystem::path& to) {
    const DWORD flags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
    return ::MoveFileExW(from.c_str(), to.c_str(), flags) ? 0 : LastFailure();
}
#else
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
#endif

[[noreturn]] void ThrowFileError(Failure code, const std::string& what, const std::filesystem::path& path) {
    const std::string message = what + " '" + Utf8FromPath(path) + "': " + std::strerror(code);
    if (code == EACCES || code == EPERM || code == EROFS) {
        throw AccessDeniedError(message);
    }
    throw IoError(message);
}

} // namespace

void ReplaceFileAtomically(const std::filesystem::path& target, std::string_view bytes) {
    std::filesystem::path temporary = target;
    temporary += PathFromUtf8("." + RandomFileName() + ".tmp");
    if (const Failure failure = WriteNewFile(temporary, bytes)) {
        std::error_code ignored;
        if (failure != EEXIST) {
            std::filesystem::remove(temporary, ignored);
        }
        ThrowFileError(failure, "Could not write the file", temporary);
    }
    if (const Failure failure = RenameOver(temporary, target)) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        ThrowFileError(failure, "Could not replace the file", target);
    }
}

} // namespace bs::core::detail
